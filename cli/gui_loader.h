#pragma once

#include "ui/gui_entry.h"

#include <string>

namespace tokiro::cli {

// Loads the window module next to this executable and runs the request. When the module
// cannot be loaded, says why on standard error and returns `failureStatus`.
int runGui(const TokiroGuiRequest& request, int failureStatus);

// The module's path for the executable at `executable`.
std::string guiModulePath(const std::string& executable);

} // namespace tokiro::cli
