/*
 * Turns error codes into Japanese text for the user. Both public functions look the code up in a
 * table of their own, because EACCES means no right to write in one and no right to read in the
 * other. An empty result from a table means it has no wording for the code, and the system's text
 * then stands alone.
 */
#include "scan/failure.h"

#include <cerrno>
#include <system_error>

namespace tokiro {

namespace {

// The views returned point at string literals, so they stay valid after the call.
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
    case EISDIR:
        return "ファイルではなくフォルダ";
    case ENOTDIR:
        return "フォルダのはずのものがフォルダではない";
    default:
        return {};
    }
}

std::string_view japaneseRead(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return "読む権限がない";
    case ENOENT:
        return "調べている間に消えた";
    case ENAMETOOLONG:
        return "パスが長すぎる";
    case EMFILE:
    case ENFILE:
        return "同時に開けるファイルの数が足りない";
    case EIO:
        return "読み出しエラー";
    default:
        return {};
    }
}

std::string joined(std::string_view reason, const std::string& system) {
    if (reason.empty()) return system;
    std::string out(reason);
    if (!system.empty()) out += "（" + system + "）";
    return out;
}

} // namespace

std::string readFailureText(int code) {
    // Answered before either lookup, so no system text in parentheses follows it.
    if (code == tooDeepError) return "深すぎるので開かなかった";
    return joined(japaneseRead(code), std::generic_category().message(code));
}

std::string failureText(int code, std::string_view systemText) {
    // The caller's text wins over the generic one: ENOENT with "gone" gives 見つからない（gone）.
    const std::string system =
        systemText.empty() ? std::generic_category().message(code) : std::string(systemText);
    const std::string_view reason = japanese(code);
    if (reason.empty()) return system;
    std::string out(reason);
    if (!system.empty()) out += "（" + system + "）";
    return out;
}

} // namespace tokiro
