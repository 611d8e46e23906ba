#include "cli/dispatch.h"
#include "cli/duplicates_mode.h"
#include "cli/export_mode.h"
#include "cli/gui_loader.h"
#include "cli/messages.h"
#include "cli/scan_report.h"
#include "cli/self_test.h"
#include "cli/usage.h"
#include "scan/exclusions.h"
#include "words/failure.h"
#include "words/wording.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using tokiro::cli::Mode;

// A word as it may be shown on a terminal: control characters become "?".
std::string shown(const std::string& word) {
    std::string out = word;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

void sayUnknown(const std::vector<std::string>& words) {
    if (words.empty()) return;
    std::string text(tokiro::Wording::unknownWords);
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i ? "、" : "") + shown(words[i]);
    tokiro::cli::sayError(text + std::string(tokiro::Wording::unknownWordsHint));
}

// Records name their place by an absolute path, so a folder given as "." is scanned as where it is.
std::string absoluteFolder(const std::string& path) {
    std::error_code error;
    std::string place = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error) return path;
    while (place.size() > 1 && place.back() == '/')
        place.pop_back();
    return place;
}

// The patterns of --exclude and --exclude-from in their order, or nothing after saying on standard
// error why they cannot be had: a file that cannot be read, a word without its value.
std::optional<tokiro::Scanner::Exclusions> exclusionsOf(const Mode& mode) {
    if (mode.exclusionCut) {
        tokiro::cli::sayError(std::string(tokiro::Wording::exclusionWithoutValue));
        return std::nullopt;
    }
    std::vector<std::string> patterns;
    for (const auto& [fromFile, value] : mode.exclusions) {
        if (!fromFile) {
            patterns.push_back(value);
            continue;
        }
        int error = 0;
        auto read = tokiro::Scanner::readPatterns(value, error);
        if (!read) {
            tokiro::cli::sayError(std::string(tokiro::Wording::cannotReadExclusions) + "（" + shown(value) +
                                  "）：" + tokiro::failureText(error));
            return std::nullopt;
        }
        patterns.insert(patterns.end(), read->begin(), read->end());
    }
    return tokiro::Scanner::Exclusions(std::move(patterns));
}

int runMode(const Mode& mode, int argc, char** argv) {
    switch (mode.kind) {
    case Mode::Kind::scan: {
        auto exclude = exclusionsOf(mode);
        if (!exclude) return 1;
        return tokiro::cli::printScan(mode.operands[0], {mode.saveTest, mode.bytes, mode.quiet, *exclude});
    }
    case Mode::Kind::importRecord:
        return tokiro::cli::importRecord(mode.operands[0], {false, mode.bytes, mode.quiet, {}});
    case Mode::Kind::duplicates:
        return tokiro::cli::printDuplicates(mode.operands[0], mode.quiet);
    case Mode::Kind::selfTest:
        return tokiro::cli::selfTest();
    case Mode::Kind::exportNcdu: {
        auto exclude = exclusionsOf(mode);
        if (!exclude) return 1;
        return tokiro::cli::exportTree(mode.operands[0], mode.operands[1], mode.quiet, *exclude);
    }
    case Mode::Kind::makeIcon: {
        // The icon mode ends with status 0 whatever happened; what failed is said on stderr.
        TokiroGuiRequest request{TokiroGuiMode::icon, argc, argv, mode.operands[0].c_str(), nullptr, 0, 0, 0};
        tokiro::cli::runGui(request, 0);
        return 0;
    }
    case Mode::Kind::snapshot: {
        TokiroGuiRequest request{TokiroGuiMode::snapshot,
                                 argc,
                                 argv,
                                 mode.operands[0].c_str(),
                                 mode.operands[1].c_str(),
                                 mode.tab,
                                 mode.light ? 1 : 0,
                                 mode.tiles ? 1 : 0};
        return tokiro::cli::runGui(request, 1);
    }
    case Mode::Kind::help:
        tokiro::cli::writeOutput(tokiro::cli::usage);
        return 0;
    case Mode::Kind::version:
        std::puts(tokiro::cli::versionLine().c_str());
        return 0;
    case Mode::Kind::gui:
        break;
    }
    // Other words still open the window, as they always did; only the reader is told.
    sayUnknown(mode.unknown);
    if (mode.folder) {
        const std::string folder = absoluteFolder(mode.operands[0]);
        TokiroGuiRequest request{TokiroGuiMode::windowOnFolder, argc, argv, folder.c_str(), nullptr, 0, 0, 0};
        return tokiro::cli::runGui(request, 1);
    }
    const char* exported = mode.operands.empty() ? nullptr : mode.operands[0].c_str();
    TokiroGuiRequest request{TokiroGuiMode::window, argc, argv, exported, nullptr, 0, 0, 0};
    return tokiro::cli::runGui(request, 1);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    const auto mode = tokiro::cli::dispatch(arguments);
    return tokiro::cli::finishOutput(runMode(mode, argc, argv));
}
