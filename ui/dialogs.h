#pragma once

#include "app/services.h"

#include <string>

namespace tokiro::ui {

// The questions the model asks, as modal boxes on the main thread.
class MessageBoxConfirmation final : public Confirmation {
public:
    bool confirm(const Alert& alert) override;
};

// Opening and the clipboard through the desktop: QDesktopServices hands the item to the
// desktop's launcher (xdg-open, or the portal inside a sandbox), which picks the application.
class SystemDesktop final : public Desktop {
public:
    bool open(const std::string& path) override;
    void copy(const std::string& text) override;
};

class FolderDialogChooser final : public FolderChooser {
public:
    std::optional<std::string> chooseFolder(const std::string& acceptLabel) override;
    std::optional<std::string> chooseExport() override;
    // Where the dialog opens: the folder chosen last while it still exists, else the home
    // folder (the process's working folder means nothing to the user).
    std::string startFolder() const;
    void setLastChosen(std::string folder) { last_ = std::move(folder); }

private:
    std::string last_;
};

} // namespace tokiro::ui
