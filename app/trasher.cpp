/*
 * Moves one item to the Trash, through Qt on macOS and through GIO elsewhere. Both versions refuse
 * a path with a NUL before touching the disk, and return nothing on success or a text on failure.
 * On the GIO side that text comes from `trashFailureText`, which turns the error code into a
 * reason.
 */
#include "app/trasher.h"

#include "tree/paths.h"
#include "words/failure.h"
#include "words/wording.h"

#ifdef __APPLE__
#include <QFile>
#include <QString>
#else
#include <cerrno>
#include <gio/gio.h>
#endif

namespace tokiro {

namespace {

const std::string_view nulInPath = Wording::nulInPath;

} // namespace

#ifdef __APPLE__

std::optional<std::string> SystemTrasher::moveToTrash(const std::string& path) {
    if (Paths::hasNul(path)) return std::string(nulInPath);
    QFile file(QString::fromUtf8(path));
    if (file.moveToTrash()) return std::nullopt;
    return file.errorString().toStdString();
}

#else

// GIO codes with an errno counterpart are mapped to it, so that `failureText` words them:
// G_IO_ERROR_READ_ONLY goes in as EROFS. Other codes fall back to GIO's message, or to the unknown
// cause when that is empty.
std::string trashFailureText(int code, std::string_view message) {
    switch (code) {
    case G_IO_ERROR_NO_SPACE:
        return failureText(ENOSPC, message);
    case G_IO_ERROR_PERMISSION_DENIED:
        return failureText(EACCES, message);
    case G_IO_ERROR_READ_ONLY:
        return failureText(EROFS, message);
    case G_IO_ERROR_NOT_FOUND:
        return failureText(ENOENT, message);
    case G_IO_ERROR_NOT_SUPPORTED:
        return message.empty() ? std::string(Wording::noTrashHere)
                               : std::string(Wording::noTrashHere) + "（" + std::string(message) + "）";
    default:
        return message.empty() ? std::string(Wording::unknownCause) : std::string(message);
    }
}

std::optional<std::string> SystemTrasher::moveToTrash(const std::string& path) {
    if (Paths::hasNul(path)) return std::string(nulInPath);
    // g_file_trash never falls back to deleting: without a usable trash it reports
    // G_IO_ERROR_NOT_SUPPORTED, which we pass on as a failure.
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved) return std::nullopt;
    // A code has meaning only within its domain: the same number from another domain would pick a
    // wrong reason, so it counts as G_IO_ERROR_FAILED, which takes the default branch.
    const int code = error && error->domain == G_IO_ERROR ? error->code : G_IO_ERROR_FAILED;
    // Copies the message into a string of its own, since g_error_free releases the original.
    std::string description = trashFailureText(code, error && error->message ? error->message : "");
    if (error) g_error_free(error);
    return description;
}

#endif

} // namespace tokiro
