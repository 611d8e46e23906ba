/*
 * Draws a list of sizes as a line with dots, scaled to the item's bounds. Changed properties emit
 * appearanceChanged, which schedules a repaint. The paint pass then takes every position from
 * pointOf, so line and dots agree.
 */
#include "ui/trend_items.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tokiro::ui {

namespace {
// Larger than the biggest dot radius, 2.75, so dots at the edges aren't clipped.
constexpr qreal inset = 3; // room for the dots
} // namespace

SparklineItem::SparklineItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SparklineItem::appearanceChanged, this, [this] { update(); });
}

void SparklineItem::setValues(const QList<qreal>& values) {
    if (values == values_) return;
    values_ = values;
    emit appearanceChanged();
}

QPointF SparklineItem::pointOf(int i) const {
    if (i < 0 || i >= values_.size() || values_[i] < 0) return {};
    // With height 26 and a largest value of 10, a 5 lands at 3 + 20 * 0.5 = 13.
    qreal top = 0;
    for (qreal v : values_)
        top = std::max(top, v);
    const qreal w = width() - 2 * inset, h = height() - 2 * inset;
    // A single value is centred, which avoids dividing by zero.
    const qreal x = values_.size() > 1 ? inset + w * i / (values_.size() - 1) : width() / 2;
    // Zero sits on the bottom line, the largest size on the top one.
    const qreal y = inset + h * (top > 0 ? 1 - values_[i] / top : 1);
    return {x, y};
}

void SparklineItem::paint(QPainter* painter) {
    if (values_.size() < 2) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    bool open = false;
    for (int i = 0; i < values_.size(); ++i) {
        // A value between two gaps gets no line segment, only its dot below.
        if (values_[i] < 0) {
            open = false;
            continue;
        }
        const QPointF p = pointOf(i);
        if (open)
            line.lineTo(p);
        else
            line.moveTo(p);
        open = true;
    }
    painter->setPen(QPen(color_, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(line);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < values_.size(); ++i) {
        if (values_[i] < 0) continue;
        const bool marked = i == mark_;
        painter->setBrush(marked ? markColor_ : color_);
        const qreal r = marked ? 2.75 : 1.75;
        painter->drawEllipse(pointOf(i), r, r);
    }
}

} // namespace tokiro::ui
