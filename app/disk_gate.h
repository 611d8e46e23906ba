#pragma once

#include "app/services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tokiro {

// What the user may do to an item on disk: move it to the Trash, show it in the file manager,
// choose a folder to scan. Each acts on exactly the path it judged, and refuses a path with a
// NUL byte. `storedNames`: the path is built from a record's names, so one the record mended
// (U+FFFD for bytes that were not UTF-8, or the invalid-name mark) names another item and is
// neither moved nor shown. Runs on the main thread; the services must outlive it.
class FileActions {
public:
    FileActions(Confirmation& confirmation, FolderChooser& folderChooser, Revealer& revealer,
                Trasher& trasher, Desktop& desktop)
        : confirmation_(confirmation)
        , folderChooser_(folderChooser)
        , revealer_(revealer)
        , trasher_(trasher)
        , desktop_(desktop) {}

    struct TrashOutcome {
        bool moved = false;
        std::string message; // what to tell the user when not moved; empty when they said no
        // Nothing was moved because nothing is there any more: the item leaves the tree as a
        // move would take it out.
        bool gone = false;
    };

    // The guard judges, the user confirms, the guard judges again, and right before the move the
    // item on disk must still be the node's (kind, allocated size). The confirmation runs a
    // nested event loop: anything the caller holds may change meanwhile.
    TrashOutcome trash(const std::string& path, std::int64_t size, bool isDirectory, bool storedNames);
    // The message to show instead, when the path cannot be shown.
    std::optional<std::string_view> reveal(const std::string& path, bool storedNames);
    std::optional<std::string> chooseFolder();
    // Opens the item with the desktop's application for it. Refused (the message to show) for
    // what opening would run: a file with an execute bit, a launcher (.desktop, .exe, .jar …),
    // or a link to one; also for a path that is gone or named as `reveal` refuses.
    std::optional<std::string_view> open(const std::string& path, bool storedNames);
    // The path on the clipboard as text; refused when it is no text (bytes that are not UTF-8)
    // or when the name is one a record mended.
    std::optional<std::string_view> copyPath(const std::string& path, bool storedNames);

    // Why the item at `path` must not be opened from here, read from the disk now; nothing when
    // it may be.
    static std::optional<std::string_view> openRefusal(const std::string& path);
    // The path holds a name a record mended (see the class comment).
    static bool mended(const std::string& path);

    static Alert trashAlert(const std::string& path, std::int64_t size);
    bool confirm(const Alert& alert) { return confirmation_.confirm(alert); }

private:
    Confirmation& confirmation_;
    FolderChooser& folderChooser_;
    Revealer& revealer_;
    Trasher& trasher_;
    Desktop& desktop_;
};

} // namespace tokiro
