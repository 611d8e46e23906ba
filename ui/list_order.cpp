#include "ui/list_order.h"

#include "ui/window_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tokiro::ui::ListOrder {

namespace {

// The names the file keeps, so that a later version that adds a column reads an older file.
constexpr const char* columnNames[columnCount] = {"name", "size", "files", "changed"};

} // namespace

QString file() {
    return QFileInfo(WindowPlace::file()).absolutePath() + QStringLiteral("/lists.json");
}

std::optional<Order> read(const QString& path) {
    QFile in(path);
    constexpr qint64 limit = 4096; // a few dozen bytes are ours; more is something else
    if (!in.open(QIODevice::ReadOnly) || in.size() > limit) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.read(limit));
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue column = o.value(QLatin1String("sort"));
    const QJsonValue descending = o.value(QLatin1String("descending"));
    if (!column.isString() || !descending.isBool()) return std::nullopt;
    for (int c = 0; c < columnCount; ++c)
        if (column.toString() == QLatin1String(columnNames[c])) return Order{c, descending.toBool()};
    return std::nullopt;
}

bool write(const QString& path, Order order) {
    if (order.column < 0 || order.column >= columnCount) return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QJsonObject o{{"sort", QLatin1String(columnNames[order.column])}, {"descending", order.descending}};
    out.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    return out.commit();
}

} // namespace tokiro::ui::ListOrder
