/*
 * Turns the command line into one mode and returns that mode's result as the exit status. The
 * scan, self-test, export, help and version modes finish inside the switch, while the icon,
 * snapshot and window modes pack a request for the loaded window module. Each case relies on
 * dispatch having filled the operands it indexes.
 */
#include "cli/dispatch.h"
#include "cli/export_mode.h"
#include "cli/gui_loader.h"
#include "cli/scan_report.h"
#include "cli/self_test.h"
#include "cli/usage.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Copies of the words, so `argv` itself stays untouched for the window module.
    std::vector<std::string> arguments(argv, argv + argc);
    const auto mode = tokiro::cli::dispatch(arguments);
    switch (mode.kind) {
    case tokiro::cli::Mode::Kind::scan:
        return tokiro::cli::printScan(mode.operands[0], mode.saveTest);
    case tokiro::cli::Mode::Kind::selfTest:
        return tokiro::cli::selfTest();
    case tokiro::cli::Mode::Kind::exportNcdu:
        return tokiro::cli::exportTree(mode.operands[0], mode.operands[1]);
    case tokiro::cli::Mode::Kind::makeIcon: {
        // The icon mode ends with status 0 whatever happened; what failed is said on stderr.
        TokiroGuiRequest request{TokiroGuiMode::icon, argc, argv, mode.operands[0].c_str(), nullptr, 0, 0};
        tokiro::cli::runGui(request, 0);
        return 0;
    }
    case tokiro::cli::Mode::Kind::snapshot: {
        // The request borrows its strings from `mode`, which must outlive the call.
        TokiroGuiRequest request{
            TokiroGuiMode::snapshot, argc, argv, mode.operands[0].c_str(), mode.operands[1].c_str(), mode.tab,
            mode.light ? 1 : 0};
        return tokiro::cli::runGui(request, 1);
    }
    case tokiro::cli::Mode::Kind::help:
        // Written by length because a string_view promises no terminator; the text brings its own
        // final newline.
        std::fwrite(tokiro::cli::usage.data(), 1, tokiro::cli::usage.size(), stdout);
        return 0;
    case tokiro::cli::Mode::Kind::version:
        std::puts(tokiro::cli::versionLine().c_str());
        return 0;
    case tokiro::cli::Mode::Kind::gui:
        break;
    }
    // Without an operand the pointer is null and no exported file is named.
    const char* exported = mode.operands.empty() ? nullptr : mode.operands[0].c_str();
    TokiroGuiRequest request{TokiroGuiMode::window, argc, argv, exported, nullptr, 0, 0};
    return tokiro::cli::runGui(request, 1);
}
