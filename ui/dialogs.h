#pragma once

#include "app/services.h"

namespace tokiro::ui {

// The questions the model asks, as modal boxes on the main thread.
class MessageBoxConfirmation final : public Confirmation {
public:
    bool confirm(const Alert& alert) override;
};

class FolderDialogChooser final : public FolderChooser {
public:
    std::optional<std::string> chooseFolder(const std::string& acceptLabel) override;
};

} // namespace tokiro::ui
