#pragma once

#include <string>
#include <string_view>

namespace tokiro {

// Why a file operation failed, for the user: Japanese for the errors people meet (no space,
// no permission, read-only, missing, a folder where a file should be or the reverse),
// followed by the system's own text in parentheses; other errors give the system's text
// alone. `code` is an errno value; `systemText` replaces strerror's text when given (GIO's
// message, say).
std::string failureText(int code, std::string_view systemText = {});

// The code a walk keeps, among the errno values of its unreadable places, for a folder it did
// not enter because it lies Tree::maxDepth below the scanned place: no system's errno, and
// within the codes a record keeps (0 to 4095).
inline constexpr int tooDeepError = 4095;

// Why a walk could not read a place, in the same form: Japanese for the common causes (no
// permission, gone meanwhile, a path too long, out of descriptors, a read error); for
// `tooDeepError` the Japanese alone, as no system has a text for it.
std::string readFailureText(int code);

} // namespace tokiro
