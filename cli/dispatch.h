#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tokiro::cli {

// What the arguments ask for. Words match whole, exactly and case-sensitively; the program
// path is arguments[0] and never matches. A mode word without its operands is ignored.
struct Mode {
    enum class Kind {
        selfTest,
        scan,
        snapshot,
        makeIcon,
        exportNcdu,
        importRecord,
        duplicates,
        help,
        version,
        gui
    };
    Kind kind = Kind::gui;
    std::vector<std::string> operands; // unchanged, as given; gui: the export or the folder, if any
    bool saveTest = false;             // --scan: "--save-test" anywhere
    int tab = 0;                       // --snapshot: 1 with "--folders" or "--tiles" anywhere
    bool tiles = false;                // --snapshot: "--tiles" anywhere
    bool light = false;                // --snapshot: "--light" anywhere
    bool bytes = false;                // --scan, --import: "--bytes" anywhere
    bool quiet = false;                // --scan, --export, --duplicates: "-q" anywhere
    bool folder = false;               // gui: operands[0] is a folder to scan, not an export
    // --scan, --export: each "--exclude PATTERN" (false) and "--exclude-from FILE" (true), in
    // the order given; a mode's operands are never taken for them.
    std::vector<std::pair<bool, std::string>> exclusions;
    bool exclusionCut = false;        // the last word is --exclude or --exclude-from, without its value
    std::vector<std::string> unknown; // gui: the words that are neither ours nor Qt's, in order
};

// Without a mode, the first word that names an existing file and ends in ".json" is an export
// for the window to import; else an existing folder given as the only operand (a word not
// starting with "-") is scanned in the window.
Mode dispatch(const std::vector<std::string>& arguments);

} // namespace tokiro::cli
