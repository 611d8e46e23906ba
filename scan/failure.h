#pragma once

#include <string>
#include <string_view>

namespace tokiro {

// Why a file operation failed, for the user: Japanese for the errors people meet (no space,
// no permission, read-only, missing), followed by the system's own text in parentheses;
// other errors give the system's text alone. `code` is an errno value; `systemText` replaces
// strerror's text when given (GIO's message, say).
std::string failureText(int code, std::string_view systemText = {});

// Why a walk could not read a place, in the same form: Japanese for the common causes (no
// permission, gone meanwhile, a path too long, out of descriptors, a read error).
std::string readFailureText(int code);

} // namespace tokiro
