#include "scan/failure.h"

#include <cerrno>
#include <system_error>

namespace tokiro {

namespace {

std::string_view japanese(int code) {
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "空き容量が足りない";
    case EACCES:
    case EPERM:
        return "書き込む権限がない";
    case EROFS:
        return "読み出し専用の場所";
    case ENOENT:
        return "見つからない";
    default:
        return {};
    }
}

} // namespace

std::string failureText(int code, std::string_view systemText) {
    const std::string system =
        systemText.empty() ? std::generic_category().message(code) : std::string(systemText);
    const std::string_view reason = japanese(code);
    if (reason.empty()) return system;
    std::string out(reason);
    if (!system.empty()) out += "（" + system + "）";
    return out;
}

} // namespace tokiro
