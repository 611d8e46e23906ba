#include "cli/app_icon.h"
#include "cli/dispatch.h"
#include "cli/scan_report.h"
#include "cli/self_test.h"
#include "ui/shell.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    const auto mode = tokiro::cli::dispatch(arguments);
    switch (mode.kind) {
    case tokiro::cli::Mode::Kind::scan: return tokiro::cli::printScan(mode.operands[0], mode.saveTest);
    case tokiro::cli::Mode::Kind::selfTest: return tokiro::cli::selfTest();
    case tokiro::cli::Mode::Kind::makeIcon:
        // Raster drawing into a QImage needs no application object, so this works without a display.
        tokiro::AppIcon::write(mode.operands[0]);
        return 0;
    case tokiro::cli::Mode::Kind::snapshot:
        return tokiro::ui::writeSnapshot(argc, argv, mode.operands[0], mode.operands[1], mode.tab, mode.light);
    case tokiro::cli::Mode::Kind::gui: break;
    }
    return tokiro::ui::runApplication(argc, argv);
}
