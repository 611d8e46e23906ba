// The entry point of the window module. The executable loads this module only for the modes
// that draw (the window, the snapshot, the icon), so the command-line scan starts without Qt.
#include "icon/app_icon.h"
#include "ui/gui_entry.h"
#include "ui/shell.h"

extern "C" __attribute__((visibility("default"))) int tokiro_gui_main(const TokiroGuiRequest* request) {
    switch (request->mode) {
    case TokiroGuiMode::window:
        return tokiro::ui::runApplication(request->argc, request->argv, request->first);
    case TokiroGuiMode::windowOnFolder:
        return tokiro::ui::runApplication(request->argc, request->argv, nullptr, request->first);
    case TokiroGuiMode::snapshot:
        return tokiro::ui::writeSnapshot(request->argc, request->argv, request->first, request->second,
                                         request->tab, request->light != 0, request->tiles != 0);
    case TokiroGuiMode::icon:
        tokiro::AppIcon::write(request->first);
        return 0;
    }
    return 1;
}
