#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tokiro::ui {

// The window's small files in `$XDG_CONFIG_HOME/ときろ/` (by default `~/.config/ときろ/`).
namespace ConfigFile {
QString path(const QString& name);
// The file's object; none when it is missing, larger than `limit` bytes or not a JSON object.
std::optional<QJsonObject> read(const QString& path, qint64 limit = 64 * 1024);
// Replaces the file whole, so a crash leaves the old one or the new one; false on failure.
bool write(const QString& path, const QJsonObject& object);
} // namespace ConfigFile

// Choices the window remembers from one start to the next (a view's switch, an order), as
// named values in one JSON object. The application names the file before the first view is
// built; without one (tests, the snapshot) choices last as long as the process. A damaged
// file counts as none and is replaced by the next choice. Main thread only.
class Settings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Settings(QObject* parent = nullptr);
    static Settings* create(QQmlEngine*, QJSEngine*);

    // Where choices are kept from now on, read at once; an empty path keeps them in memory.
    static void useFile(const QString& path);
    // `settings.json` beside the window's other files.
    static QString defaultFile();

    // The value under `key`, or `fallback` when there is none or it is of another type.
    Q_INVOKABLE QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // Keeps `value` under `key` and writes the file when it changed; false when writing failed.
    Q_INVOKABLE bool setValue(const QString& key, const QVariant& value);

signals:
    void valueChanged(const QString& key);
};

} // namespace tokiro::ui
