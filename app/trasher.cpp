#include "app/trasher.h"

#ifdef __APPLE__
#include <QFile>
#include <QString>
#else
#include <gio/gio.h>
#endif

namespace tokiro {

#ifdef __APPLE__

std::optional<std::string> SystemTrasher::moveToTrash(const std::string& path) {
    QFile file(QString::fromUtf8(path));
    if (file.moveToTrash()) return std::nullopt;
    return file.errorString().toStdString();
}

#else

std::optional<std::string> SystemTrasher::moveToTrash(const std::string& path) {
    // g_file_trash never falls back to deleting: without a usable trash it reports
    // G_IO_ERROR_NOT_SUPPORTED, which we pass on as a failure.
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved) return std::nullopt;
    std::string description = error && error->message ? error->message : "原因不明";
    if (error) g_error_free(error);
    return description;
}

#endif

} // namespace tokiro
