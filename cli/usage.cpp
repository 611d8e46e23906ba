/*
 * Holds the help text and joins the app name to TOKIRO_VERSION.
 */
#include "cli/usage.h"

#include "words/wording.h"

namespace tokiro::cli {

const std::string_view usage = Wording::usageText;

std::string versionLine() {
    return std::string(Wording::appName) + " " + TOKIRO_VERSION;
}

} // namespace tokiro::cli
