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
                Trasher& trasher)
        : confirmation_(confirmation)
        , folderChooser_(folderChooser)
        , revealer_(revealer)
        , trasher_(trasher) {}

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

    static Alert trashAlert(const std::string& path, std::int64_t size);
    bool confirm(const Alert& alert) { return confirmation_.confirm(alert); }

private:
    Confirmation& confirmation_;
    FolderChooser& folderChooser_;
    Revealer& revealer_;
    Trasher& trasher_;
};

} // namespace tokiro
