/*
 * Turns a path into a file URI and asks the file manager over the session bus to show it, falling
 * back to opening the parent folder when no normal reply comes back. The bus call blocks the
 * calling thread for up to the timeout.
 */
#include "app/revealer.h"

#include "tree/paths.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tokiro {

QString fileUri(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the cut below would leave an empty string, so the root is named outright.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool showItems(const QString& uri, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // A timeout or a bus error comes back as an error message, which counts as no answer.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool xdgOpen(const QString& folderUri) {
    // The URI is one argument of its own: no shell ever sees it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {folderUri});
}

} // namespace

FileManagerRevealer::FileManagerRevealer(OpenFolder openFolder, int timeoutMs)
    : openFolder_(openFolder ? std::move(openFolder) : OpenFolder(xdgOpen))
    , timeoutMs_(timeoutMs) {}

bool FileManagerRevealer::reveal(const std::string& path) {
    // A NUL ends the path for whoever reads it, who would show another item.
    if (Paths::hasNul(path)) return false;
    if (showItems(fileUri(path), timeoutMs_)) return true;
    return openFolder_(fileUri(parentOf(path)));
}

} // namespace tokiro
