/*
 * Turns error codes into Japanese texts, with the system's own message in brackets after the
 * reason. Reading has its own table because one code can need other words there: EACCES gives
 * failNoRead when reading and failNoWrite otherwise. A code without wording falls back to the
 * system message alone.
 */
#include "words/failure.h"

#include "words/wording.h"

#include <cerrno>
#include <system_error>

namespace tokiro {

namespace {

std::string_view japanese(int code) {
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    // Compiled only where the platform defines it, and worded like a full disk.
    case EDQUOT:
#endif
        return Wording::failNoSpace;
    case EACCES:
    case EPERM:
        return Wording::failNoWrite;
    case EROFS:
        return Wording::failReadOnly;
    case ENOENT:
        return Wording::failMissing;
    case EISDIR:
        return Wording::failIsFolder;
    case ENOTDIR:
        return Wording::failNotFolder;
    default:
        // Empty means no wording, which the caller tests for.
        return {};
    }
}

std::string_view japaneseRead(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return Wording::failNoRead;
    case ENOENT:
        return Wording::failGone;
    case ENAMETOOLONG:
        return Wording::failTooLong;
    case EMFILE:
    case ENFILE:
        return Wording::failTooManyOpen;
    case EIO:
        return Wording::failIo;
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
    // Tested first, so this code gets its own text without a system message.
    if (code == tooDeepError) return std::string(Wording::failTooDeep);
    return joined(japaneseRead(code), std::generic_category().message(code));
}

// A systemText that is given takes the place of the message for the code, while the reason still
// follows the code.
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
