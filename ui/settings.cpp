/*
 * Keeps small choices in one JSON object shared by the whole process. `useFile` names the file and
 * loads it; after that `value` reads from memory, while `setValue` updates memory and rewrites the
 * whole file. Settings objects hold none of this themselves, so separate instances see the same
 * values. Until `useFile` has run, or with an empty path, values live in memory only.
 */
#include "ui/settings.h"

#include "app/values.h"
#include "tree/paths.h"
#include "words/wording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <cstdlib>

namespace tokiro::ui {

namespace ConfigFile {

QString path(const QString& name) {
    const QString app = toQString(Wording::appName);
    // Relative values are to be ignored, as the base-directory convention says.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return QFile::decodeName(config) + u'/' + app + u'/' + name;
    return QFile::decodeName(QByteArray::fromStdString(Paths::homeDirectory())) +
           QStringLiteral("/.config/") + app + u'/' + name;
}

// Gives none alike for a file that is missing, larger than `limit`, not valid JSON, or holding an
// array at the top.
std::optional<QJsonObject> read(const QString& path, qint64 limit) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > limit) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.read(limit));
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

bool write(const QString& path, const QJsonObject& object) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes beside the target and replaces it in `commit`, which also fails after a
    // failed write, so a failure leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    return out.commit();
}

} // namespace ConfigFile

namespace {
// One set of choices per process, like the one window it belongs to.
struct Store {
    QString file;
    QJsonObject values;
};
Store& store() {
    static Store s;
    return s;
}

// A value of another kind than the one asked for is someone else's, or damage.
bool sameKind(const QJsonValue& v, const QVariant& fallback) {
    switch (fallback.typeId()) {
    case QMetaType::Bool:
        return v.isBool();
    case QMetaType::QString:
        return v.isString();
    // JSON has one number type, so an int and a double fallback accept the same values.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.isDouble();
    default:
        return true;
    }
}
} // namespace

Settings::Settings(QObject* parent)
    : QObject(parent) {}

Settings* Settings::create(QQmlEngine*, QJSEngine*) {
    return new Settings;
}

void Settings::useFile(const QString& path) {
    store().file = path;
    store().values = path.isEmpty() ? QJsonObject{} : ConfigFile::read(path).value_or(QJsonObject{});
}

QString Settings::defaultFile() {
    return ConfigFile::path(QStringLiteral("settings.json"));
}

QVariant Settings::value(const QString& key, const QVariant& fallback) const {
    const QJsonValue v = store().values.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (fallback.isValid() && !sameKind(v, fallback)) return fallback;
    return v.toVariant();
}

bool Settings::setValue(const QString& key, const QVariant& value) {
    const QJsonValue v = QJsonValue::fromVariant(value);
    if (store().values.value(key) == v) return true;
    // Stored before the signal goes out, so a handler that asks for the key gets the new value. A
    // result of false means that the file was not written; memory keeps the change.
    store().values.insert(key, v);
    emit valueChanged(key);
    return store().file.isEmpty() || ConfigFile::write(store().file, store().values);
}

} // namespace tokiro::ui
