#pragma once

#include "chart/sunburst.h"

#include <string>
#include <vector>

namespace tokiro {

// Judges `arcs`, which should be the layout of the fixed test tree, by five angles and six hit
// points; appends one "NG: …" line per failed check and the verdict line to `out`.
bool sunburstChecks(const std::vector<Sunburst::Arc>& arcs, std::string& out);

// Builds the fixed test tree, lays it out and prints the checks' lines on standard output.
// True when every check passed.
bool sunburstTest();

} // namespace tokiro
