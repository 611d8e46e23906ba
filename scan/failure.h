#pragma once

#include <string>
#include <string_view>

namespace tokiro {

// Why a file operation failed, for the user: Japanese for the errors people meet (no space,
// no permission, read-only, missing), followed by the system's own text in parentheses;
// other errors give the system's text alone. `code` is an errno value; `systemText` replaces
// strerror's text when given (GIO's message, say).
std::string failureText(int code, std::string_view systemText = {});

} // namespace tokiro
