/*
 * Paints soft shadows and translucent cards with plain QPainter calls. roundedShadow draws a solid
 * rounded rectangle into an alpha mask, blurs it with boxBlur and uses it to shape a flat black
 * image at the device's resolution. CardItem keeps that image between paints and lays fill and
 * edges over it, while ShadowItem makes a new one on each paint. In both, changing a property
 * emits changed, which schedules a repaint.
 */
#include "ui/card_item.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tokiro::ui {

namespace {

// One horizontal and one vertical box pass over the alpha channel; three rounds approximate
// a gaussian of standard deviation about r/√3 per round.
void boxBlur(QImage& alpha, int r) {
    // A radius of 0 would average each pixel with itself alone, so the mask is left as it is.
    if (r < 1) return;
    const int w = alpha.width(), h = alpha.height();
    // Holds a copy of the row or column in work, so that averages already written do not feed into
    // later ones. The longer side's length serves both directions.
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? alpha.scanLine(j)[i] : alpha.scanLine(i)[j];
            };
            for (int i = 0; i < n; ++i)
                line[static_cast<std::size_t>(i)] = at(i);
            int sum = 0;
            const int window = 2 * r + 1;
            for (int i = -r; i <= r; ++i)
                sum += line[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                at(i) = static_cast<uchar>(sum / window);
                // Moves the window on by one pixel, adding the next ahead and dropping the last
                // behind, so the cost per pixel does not grow with r.
                sum += line[static_cast<std::size_t>(std::min(i + r + 1, n - 1))];
                sum -= line[static_cast<std::size_t>(std::max(i - r, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

} // namespace

QImage roundedShadow(QSizeF area, QRectF rect, double radius, double blur, double opacity, double scale) {
    const QSize pixels = (area * scale).toSize();
    // An area without pixels gives a null image, and drawing that paints nothing.
    if (pixels.isEmpty()) return {};
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // This painter ends with its block, before boxBlur writes to the mask's pixels.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(rect, radius, radius);
    }
    // Three box rounds of radius r have a standard deviation of about r; the toolkit's blur
    // radius is about two standard deviations.
    boxBlur(mask, static_cast<int>(std::lround(blur * scale / 2)));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0, 0, 0, static_cast<int>(std::lround(255 * std::clamp(opacity, 0.0, 1.0)))));
    QPainter p(&out);
    // Keeps the black in proportion to the mask's alpha: full inside the shape, fading across its
    // blurred edge.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    // Set after the painting, which works pixel for pixel; from here on the image measures `area`
    // in the painter's units.
    out.setDevicePixelRatio(scale);
    return out;
}

CardItem::CardItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &CardItem::changed, this, [this] { update(); });
}

void CardItem::paint(QPainter* painter) {
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QRectF card(margin_, margin_, width() - 2 * margin_, height() - 2 * margin_);
    if (card.width() <= 0 || card.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);

    // At a scale of 2 a blur of 20 becomes a box radius of 20 * 2 / 2 = 20 pixels.
    const double blur = dark_ ? 20 : 18;
    const double dy = dark_ ? 8 : 6;
    const QString key =
        QStringLiteral("%1x%2@%3/%4/%5").arg(width()).arg(height()).arg(scale).arg(dark_).arg(radius_);
    // Blurring is the costly step, so a repaint with the same key reuses the image. dark_ stands
    // in the key for blur, offset and opacity, which are chosen by it.
    if (key != shadowKey_) {
        shadow_ = roundedShadow(size(), card.translated(0, dy), radius_, blur, dark_ ? 0.3 : 0.07, scale);
        shadowKey_ = key;
    }
    // The shadow must not show through the translucent fill: cut the card's shape out of it.
    painter->save();
    QPainterPath outside;
    outside.addRect(boundingRect());
    QPainterPath shape;
    shape.addRoundedRect(card, radius_, radius_);
    painter->setClipPath(outside.subtracted(shape));
    painter->drawImage(QPointF(0, 0), shadow_);
    painter->restore();

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(1, 1, 1, dark_ ? 0.06f : 0.62f));
    painter->drawRoundedRect(card, radius_, radius_);

    QLinearGradient edge(card.topLeft(), card.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, dark_ ? 0.18f : 1.0f));
    edge.setColorAt(1, QColor::fromRgbF(1, 1, 1, dark_ ? 0.04f : 0.5f));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(edge), 1));
    // A pen is centred on its path, so half a unit inwards puts the 1-wide edge wholly inside the
    // card; the radius shrinks with it to keep the corners parallel.
    painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);

    if (!dark_) {
        // Lies just outside the card: moved out by 0.25, the 0.5-wide line covers 0 to 0.5 beyond
        // the edge.
        painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.06f), 0.5));
        painter->drawRoundedRect(card.adjusted(-0.25, -0.25, 0.25, 0.25), radius_ + 0.25, radius_ + 0.25);
    }
}

ShadowItem::ShadowItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    connect(this, &ShadowItem::changed, this, [this] { update(); });
}

void ShadowItem::paint(QPainter* painter) {
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QRectF rect(margin_, margin_ + offsetY_, width() - 2 * margin_, height() - 2 * margin_);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    painter->drawImage(QPointF(0, 0), roundedShadow(size(), rect, radius_, blur_, opacityFactor_, scale));
}

} // namespace tokiro::ui
