#pragma once

#include "app/services.h"

namespace tokiro {

// The platform's Trash: the freedesktop Trash through GIO on Linux (per-volume trash folders,
// escaped .trashinfo paths), the Finder's Trash on macOS.
class SystemTrasher final : public Trasher {
public:
    std::optional<std::string> moveToTrash(const std::string& path) override;
};

} // namespace tokiro
