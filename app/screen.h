#pragma once

#include "app/disk_gate.h"
#include "app/records.h"
#include "app/values.h"
#include "tree/node.h"
#include "tree/summary.h"
#include "tree/target.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tokiro {

// The tree on screen with the subtrees a Trash move took out of it: those stay alive until the
// result is replaced, because handles and summaries may still point at them.
struct ShownTree {
    ScanResult result;
    std::vector<std::unique_ptr<Node>> detached;
    bool fromRecord = false;
    // The tree as scanned, copied by the scan job before it posted the tree here, so that the
    // save and the comparisons read a tree no Trash move patches. Dropped by the first Trash
    // move: the copy no longer matches the tree on screen.
    std::shared_ptr<const ScanResult> copy;
    // Comparisons already made of this tree, by (current record, base record).
    std::vector<RecordJobs::Compared> compared;
    // When the walk ended, for a scan not yet saved, and when it began (seconds since 1970).
    double scanned = 0;
    double began = 0;
    // A folder was walked again since.
    bool partial = false;
};

// What the window shows: the tree on screen and its summary, the volume and the place it is of,
// the folder and the selection with the folders visited before, the tab, the category and the
// message. The one writer of these, on the main thread; each setter notifies only on a real
// change. It tells the gate (DiskGate) which tree is on screen and where it came from.
class Screen : public QObject {
    Q_OBJECT

public:
    static constexpr int differenceTab = 2;

    Screen(DiskGate& gate, QObject* parent = nullptr);
    ~Screen() override;

    const std::shared_ptr<ShownTree>& shown() const { return shown_; }
    bool hasResult() const { return shown_ && shown_->result.root; }
    const ScanResult* result() const { return hasResult() ? &shown_->result : nullptr; }
    const std::optional<Summary>& summary() const { return summary_; }
    const DiskSpace& space() const { return space_; }
    const Target& target() const { return target_; }
    bool imported() const { return target_.kind() == Target::Kind::imported; }
    Node* folder() const { return folder_; }
    Node* selected() const { return selected_; }
    int tab() const { return tab_; }
    const std::optional<Category>& category() const { return category_; }
    const QString& message() const { return message_; }
    // Whether the message tells of a failure or a refusal, rather than of something done.
    bool messageIsError() const { return messageIsError_; }
    // A handle on a node of the tree on screen, and whether a node is of it.
    NodeRef ref(const Node* node) const;
    bool owns(const Node* node) const;
    bool canGoBack() const;
    // The volume of the place shown; unknown (zero) for another machine's tree.
    DiskSpace spaceOf(const Target& target) const;

    // Puts a finished result on screen, taking the tree: the folder is its root, nothing is
    // selected, the largest category is chosen and the volume is the place's.
    void show(ScanResult result, Summary summary, bool fromRecord, double began);
    void setResult(std::shared_ptr<ShownTree> shown);
    void setSummary(std::optional<Summary> summary);
    void setSpace(const DiskSpace& space);
    void setTarget(const Target& target);
    // To `node` as the user goes there: the folder left is remembered for `back`.
    void visit(Node* node);
    void setFolder(Node* node);
    void setSelected(Node* node);
    // To the folder shown before the current one, passing over those no longer in the tree.
    void back();
    // Several items picked at once: the selection with the rows a Ctrl- or Shift-click or
    // Shift+arrow added, in the order picked. A plain selection is a pick of one; another
    // folder or category, or a change of the tree, drops what is no longer there.
    const std::vector<Node*>& picks() const { return picks_; }
    // Where a range starts: the row picked last by itself.
    Node* anchor() const { return anchor_; }
    // Adds `node` to the picks, or takes it out when it is there; the selection follows.
    void togglePick(Node* node);
    // The picks become `nodes` (a range of rows) and the selection `current`; the anchor stays.
    void pickRange(const std::vector<Node*>& nodes, Node* current);
    void setTab(int tab);
    void setCategory(std::optional<Category> category);
    void setMessage(const QString& message, bool error = true);
    // A message of something done, such as a move to the Trash.
    void setNotice(const QString& message) { setMessage(message, false); }

    // `moved` went to the Trash: it leaves the tree (its size leaves every ancestor), the folder
    // and the selection move out of it, and the summary and the volume follow.
    void takeOut(Node* moved);
    // The same for several at once: the tree, the summary and the volume are patched once.
    void takeOut(const std::vector<Node*>& moved);
    // `folder` was walked again from `began` on: `fresh` replaces its contents.
    void graft(Node& folder, ScanResult fresh, double began);
    // The tree on screen is a walk that just ended, of which `copy` is the scan job's copy.
    void scanned(std::shared_ptr<const ScanResult> copy);

signals:
    void resultChanged();
    void summaryChanged();
    void spaceChanged();
    void targetChanged();
    void folderChanged();
    void visitedChanged();
    void selectedChanged();
    void tabChanged();
    void categoryChanged();
    void messageChanged();
    void picksChanged();
    // When the walk on screen ended is known.
    void scannedChanged();

private:
    // The tree's copy and comparisons no longer describe it.
    void patched();
    void setPicks(std::vector<Node*> picks);
    // Picks a Trash move or a walk took out of the tree leave the picks.
    void dropGonePicks();

    DiskGate& gate_;
    DiskSpace space_;
    std::shared_ptr<ShownTree> shown_;
    std::optional<Summary> summary_;
    Target target_ = Target::wholeDisk();
    Node* folder_ = nullptr;
    // The folders left by navigation, oldest first; all of the tree on screen, cleared with it.
    std::vector<Node*> visited_;
    Node* selected_ = nullptr;
    std::vector<Node*> picks_;
    Node* anchor_ = nullptr;
    int tab_ = 0;
    std::optional<Category> category_;
    QString message_;
    bool messageIsError_ = true;
};

} // namespace tokiro
