#pragma once

#include "app/services.h"

#include <string_view>

namespace tokiro {

// The platform's Trash: the freedesktop Trash through GIO on Linux (per-volume trash folders,
// escaped .trashinfo paths), the Finder's Trash on macOS. A path holding a NUL byte is refused
// untouched: the system calls would read it only up to the NUL, which names another item.
class SystemTrasher final : public Trasher {
public:
    std::optional<std::string> moveToTrash(const std::string& path) override;
};

#ifndef __APPLE__
// The reason a GIO Trash move failed, for the user: `code` a GIOErrorEnum value, `message` GIO's
// own text, which follows the Japanese reason in parentheses.
std::string trashFailureText(int code, std::string_view message);
#endif

} // namespace tokiro
