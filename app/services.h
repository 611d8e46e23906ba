#pragma once

#include <optional>
#include <string>

namespace tokiro {

// The platform's side of the model: what the user answers and what other programs do.
// The model calls all of these on the main thread; the modal ones block until answered.

// A two-button question. `cancelButton` comes first and is the default (Return answers it);
// only an explicit choice of `confirmButton` counts as yes.
struct Alert {
    std::string message;
    std::string informative;
    std::string cancelButton;
    std::string confirmButton;
};

class Confirmation {
public:
    virtual ~Confirmation() = default;
    // True only when the user chose `alert.confirmButton`; closing the box is a no.
    virtual bool confirm(const Alert& alert) = 0;
};

class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // A folder picker (folders only, one at a time) whose accept button reads `acceptLabel`.
    // The chosen folder's path, nothing when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& acceptLabel) = 0;
    // A picker of one existing file, offering JSON files first. The chosen file's path,
    // nothing when cancelled (and where the platform has no such picker).
    virtual std::optional<std::string> chooseExport() { return std::nullopt; }
};

class Revealer {
public:
    virtual ~Revealer() = default;
    // Shows the item at `path` (file-system bytes) selected in the file manager. False when
    // nothing could be asked to show it.
    virtual bool reveal(const std::string& path) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Asks the desktop to open the item at `path` (file-system bytes) with the application it
    // uses for that kind of item; runs nothing itself. False when nothing answered.
    virtual bool open(const std::string& path) = 0;
    // Puts `text` (UTF-8) on the clipboard.
    virtual void copy(const std::string& text) = 0;
};

class Trasher {
public:
    virtual ~Trasher() = default;
    // Moves the item at `path` to the Trash of its volume. Nothing on success, else a readable
    // description of why not. Never deletes permanently: a volume without a usable Trash fails.
    virtual std::optional<std::string> moveToTrash(const std::string& path) = 0;
};

} // namespace tokiro
