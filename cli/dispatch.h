#pragma once

#include <string>
#include <vector>

namespace tokiro::cli {

// What the arguments ask for. Words match whole, exactly and case-sensitively; the program
// path is arguments[0] and never matches. A mode word without its operands is ignored.
struct Mode {
    enum class Kind { selfTest, scan, snapshot, makeIcon, exportNcdu, help, version, gui };
    Kind kind = Kind::gui;
    std::vector<std::string> operands; // unchanged, as given; gui: the export to import, if any
    bool saveTest = false;             // --scan: "--save-test" anywhere
    int tab = 0;                       // --snapshot: 1 with "--folders" anywhere
    bool light = false;                // --snapshot: "--light" anywhere
};

// Without a mode, the first word that names an existing file and ends in ".json" is an export
// for the window to import.
Mode dispatch(const std::vector<std::string>& arguments);

} // namespace tokiro::cli
