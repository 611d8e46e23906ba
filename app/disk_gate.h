#pragma once

#include "app/services.h"
#include "scan/rescan.h"
#include "tree/node.h"
#include "tree/target.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace tokiro {

// The one way from the window to this machine's disk: every action that touches or opens an
// item (Trash, reveal, open, a walk of a folder or of the place again) asks here first and is
// done from here, so that what the tree on screen may act on is decided in one place. The gate
// knows where the tree came from:
// - a scan: its names are the file system's bytes;
// - a record of this machine: its names are text the record kept, so one the record mended
//   (U+FFFD for bytes that were not UTF-8, or the invalid-name mark) names another item;
// - an import: another machine's tree, whose paths name nothing here, even where a folder of
//   the same path exists.
// Each action judges again right before it acts, and acts on exactly the path it judged; a
// path with a NUL byte is refused. Runs on the main thread; the services must outlive it.
class DiskGate {
public:
    enum class Origin { none, scan, record, imported };
    enum class Action { trash, reveal, open, copyPath, rescan, findCopies };

    DiskGate(Confirmation& confirmation, FolderChooser& folderChooser, Revealer& revealer, Trasher& trasher,
             Desktop& desktop)
        : confirmation_(confirmation)
        , folderChooser_(folderChooser)
        , revealer_(revealer)
        , trasher_(trasher)
        , desktop_(desktop) {}

    // The tree now on screen (none: null root), where it came from, and when its walk began
    // (seconds since 1970): an item on disk whose status changed after that is not the item
    // the tree shows.
    void setTree(Origin origin, const Node* root, double began);
    // The walk of the tree on screen left entries out by its patterns: a folder's size may not
    // count all that a move of it takes along, and the question says so.
    void setLeftOut(bool leftOut) { leftOut_ = leftOut; }
    // `folder`, of the tree on screen, was walked again from `began` on.
    void walkedAgain(const Node* folder, double began);
    Origin origin() const { return origin_; }
    // The tree on screen turned out to be of another origin (another machine's).
    void setOrigin(Origin origin) {
        if (root_) origin_ = origin;
    }
    // The names on screen are a record's text (or unknown, with nothing on screen).
    bool storedNames() const { return origin_ != Origin::scan; }

    // May I? The reason to show when not, else nothing. Cheap enough for a row's binding: only
    // `open` reads the disk (the item's type, from its name and first bytes).
    [[nodiscard]] std::optional<std::string_view> refusal(Action action, const Node& node) const;
    // The same for a path the tree names without a node of its own (an unreadable place, an
    // item of a comparison): it can only be revealed.
    [[nodiscard]] std::optional<std::string_view> refusal(Action action, const std::string& path) const;
    // Whether `target` may be walked here: another machine's place names nothing on this disk.
    [[nodiscard]] std::optional<std::string_view> walkRefusal(const Target& target) const;

    struct TrashOutcome {
        bool moved = false;
        std::string message; // what to tell the user when not moved; empty when they said no
        // Nothing was moved because nothing is there any more: the item leaves the tree as a
        // move would take it out.
        bool gone = false;
    };

    // Do it. The node must be of the tree on screen.
    // The guard judges, the user confirms, the guard judges again, and right before the move the
    // item on disk must still be the node's: the same kind, for a file the same allocated size,
    // and no change of its status since the walk began (a folder renamed into its place has
    // one). The confirmation runs a nested event loop: anything the caller holds may change
    // meanwhile, so the node is not read after it.
    [[nodiscard]] TrashOutcome trash(const Node& node);

    // Several items to the Trash after one question (how many and how much), each judged and
    // checked on its own as `trash` does. Items inside another of the list go with it and are
    // not counted twice. Indices are into `nodes`; `items` holds every item the list named apart
    // from those.
    struct BatchItem {
        enum class State { moved, gone, refused, failed };
        std::size_t index = 0;
        std::string path;
        std::int64_t size = 0;
        State state = State::refused;
        std::string reason; // short, for a list of names; empty when moved
    };
    struct BatchOutcome {
        bool asked = false;     // the question was shown
        bool confirmed = false; // and answered yes
        std::vector<BatchItem> items;
        std::int64_t movedBytes = 0;
        std::size_t count(BatchItem::State state) const;
    };
    [[nodiscard]] BatchOutcome trashAll(const std::vector<const Node*>& nodes);
    static Alert batchAlert(const std::vector<std::string>& paths, std::int64_t size,
                            bool holdsLeftOut = false);
    // Each answers the message to show instead, when refused or when it failed.
    [[nodiscard]] std::optional<std::string> reveal(const Node& node);
    [[nodiscard]] std::optional<std::string> reveal(const std::string& path);
    [[nodiscard]] std::optional<std::string_view> open(const Node& node);
    [[nodiscard]] std::optional<std::string_view> copyPath(const Node& node);
    // What the walk of `folder` alone needs, or why it may not be walked.
    [[nodiscard]] std::variant<Rescan::Request, std::string_view> rescan(const Node& folder) const;
    std::optional<std::string> chooseFolder();

    // Why the item at `path` must not be opened from here, read from the disk now; nothing when
    // it may be: a file with an execute bit, a launcher, script, installer or package (by name
    // and by content, through the shared MIME database), or a link to one.
    static std::optional<std::string_view> openRefusal(const std::string& path);
    // The path holds a name a record mended (see the class comment).
    static bool mended(const std::string& path);

    static Alert trashAlert(const std::string& path, std::int64_t size, bool holdsLeftOut = false);
    bool confirm(const Alert& alert) { return confirmation_.confirm(alert); }

private:
    // An item's status as a stat gave it, to tell a change this gate made from one it did not.
    struct Stamp {
        dev_t device;
        ino_t inode;
        struct timespec changed;
    };

    std::optional<std::string_view> pathRefusal(Action action, const std::string& path) const;
    // What a move needs of a node, copied before a question: the node may be gone after it.
    struct Pending {
        std::string path;
        std::int64_t size;
        bool isDirectory;
        double since;
    };
    struct Judged {
        std::optional<Pending> pending; // nothing when refused
        std::string message;            // why not, as a sentence
        std::string_view reason;        // why not, short
    };
    Judged judge(const Node& node) const;
    // The move itself, once answered: the guard again, the item on disk still the node's.
    BatchItem move(const Pending& item);
    bool isOwn(const Node& node) const;
    // When the walk that found `node` began: the whole walk's, or a later walk of a folder
    // holding it.
    double walkBegan(const Node& node) const;
    // The item's status changed after `since`, other than by a move this gate made.
    bool changedSince(const struct stat& st, double since) const;
    void remember(const std::string& folder);

    bool leftOut_ = false;
    Confirmation& confirmation_;
    FolderChooser& folderChooser_;
    Revealer& revealer_;
    Trasher& trasher_;
    Desktop& desktop_;

    Origin origin_ = Origin::none;
    const Node* root_ = nullptr;
    double began_ = 0;
    std::vector<std::pair<const Node*, double>> walkedAgain_;
    // The folders whose status the gate's own moves changed, latest last.
    std::vector<Stamp> own_;
};

} // namespace tokiro
