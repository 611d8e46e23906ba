#include "ui/window_place.h"

#include "ui/settings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace tokiro::ui::WindowPlace {

namespace {

// Inside `area` where the window fits; at its top left where it does not, so the title bar
// stays in reach.
int pulledInside(int at, int length, int start, int room) {
    return std::max(start, std::min(at, start + room - length));
}

QSize fitted(QSize size, QSize room, QSize minimum) {
    return {std::max(minimum.width(), std::min(size.width(), room.width())),
            std::max(minimum.height(), std::min(size.height(), room.height()))};
}

// The screen that shows most of `r`, the primary when none does.
QRect screenOf(const QList<QRect>& available, const QRect& r) {
    QRect best = available.front();
    qint64 most = 0;
    for (const QRect& a : available) {
        const QRect shared = a.intersected(r);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            best = a;
        }
    }
    return best;
}

} // namespace

QRect opening(const QList<QRect>& available, std::optional<QRect> remembered, QMargins frame, QSize minimum) {
    const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (available.isEmpty() || available.front().isEmpty()) {
        const QSize size = remembered ? fitted(remembered->size(), remembered->size(), minimum) : preferred;
        return {QPoint(0, 0), size};
    }
    // Frame and inside together are placed on the screen; the inside is what is returned.
    const auto place = [&](const QRect& area, QPoint outerAt, QSize size) {
        const QSize outer = size + border;
        const QPoint at(pulledInside(outerAt.x(), outer.width(), area.x(), area.width()),
                        pulledInside(outerAt.y(), outer.height(), area.y(), area.height()));
        return QRect(at + QPoint(frame.left(), frame.top()), size);
    };
    if (remembered && remembered->isValid()) {
        const QRect outer = remembered->marginsAdded(frame);
        const QRect area = screenOf(available, outer);
        return place(area, outer.topLeft(), fitted(remembered->size(), area.size() - border, minimum));
    }
    const QRect area = available.front();
    const QSize size = fitted(preferred, area.size() - border, minimum);
    const QSize outer = size + border;
    return place(area,
                 area.topLeft() +
                     QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2),
                 size);
}

QString file() {
    return ConfigFile::path(QStringLiteral("window.json"));
}

std::optional<QRect> read(const QString& path) {
    // A geometry is a few dozen bytes; anything much larger is not ours.
    const auto doc = ConfigFile::read(path, 4096);
    if (!doc) return std::nullopt;
    const QJsonObject& o = *doc;
    // Beyond any screen there is: a number this large is damage, not a place.
    constexpr int far = 1'000'000;
    int v[4];
    const char* keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue value = o.value(QLatin1String(keys[i]));
        if (!value.isDouble()) return std::nullopt;
        const double d = value.toDouble();
        // Range first: converting a number beyond any integer is itself undefined.
        if (!(d >= -far && d <= far) || d != std::trunc(d)) return std::nullopt;
        v[i] = static_cast<int>(d);
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

bool write(const QString& path, const QRect& geometry) {
    return ConfigFile::write(path, {{"x", geometry.x()},
                                    {"y", geometry.y()},
                                    {"width", geometry.width()},
                                    {"height", geometry.height()}});
}

} // namespace tokiro::ui::WindowPlace
