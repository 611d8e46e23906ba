/*
 * Draws the category bar and the doughnut and answers the pointer and, for the doughnut, the
 * keyboard. Both take their data from a CategoryCharts: the bar reads its segments afresh at each
 * paint and hover, while the doughnut keeps its own slices and rebuilds them on changed. The hover
 * index points into that data, so it is reset whenever the data changes. A changed hover emits
 * hoverChanged, which in turn schedules the repaint.
 */
#include "ui/chart_items.h"

#include "ui/category_charts.h"
#include "ui/texts.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace tokiro::ui {

// The outer arc runs forward and the inner one back, so the outline closes without crossing
// itself. For a0 = 0 and a1 = 90 the outer arc starts at Qt's 90 and sweeps −90; the inner starts
// at 0 and sweeps +90.
QPainterPath toPainterPath(const Sunburst::RingPath& ring) {
    // Qt's arcs start at three o'clock and turn counter-clockwise: θ (twelve o'clock,
    // clockwise) is 90 − θ there, and a clockwise sweep is negative.
    const double span = ring.a1 - ring.a0;
    const QPointF c(ring.center.x, ring.center.y);
    QPainterPath path;
    const auto start = ring.outerStart();
    path.moveTo(start.x, start.y);
    path.arcTo(QRectF(c.x() - ring.outer, c.y() - ring.outer, 2 * ring.outer, 2 * ring.outer), 90 - ring.a0,
               -span);
    if (ring.inner > 0) {
        const auto innerEnd = ring.innerEnd();
        path.lineTo(innerEnd.x, innerEnd.y);
        path.arcTo(QRectF(c.x() - ring.inner, c.y() - ring.inner, 2 * ring.inner, 2 * ring.inner),
                   90 - ring.a1, span);
    } else {
        // Without a hole the outline runs to the centre and forms a wedge.
        path.lineTo(c);
    }
    path.closeSubpath();
    return path;
}

BarItem::BarItem(QQuickItem* parent)
    : InteractiveChart(parent, false) {
    connect(this, &BarItem::appearanceChanged, this, [this] { update(); });
    connect(this, &BarItem::hoverChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

void BarItem::setCharts(CategoryCharts* charts) {
    if (charts_ == charts) return;
    if (charts_) disconnect(charts_, nullptr, this, nullptr);
    charts_ = charts;
    if (charts_)
        connect(charts_, &CategoryCharts::changed, this, [this] {
            // The old index may name a different segment, or none, in the new data.
            leave();
            update();
        });
    emit chartsChanged();
    update();
}

void BarItem::paint(QPainter* painter) {
    const double w = width(), h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    // Segments are filled as plain rectangles; this clip is what rounds the two ends of the bar.
    painter->setClipPath(capsule);
    QColor track = textColor_;
    track.setAlphaF(track.alphaF() * 0.08f);
    painter->fillRect(QRectF(0, 0, w, h), track);
    // The faint track is already painted, so a bar without charts still shows its shape.
    if (!charts_) return;
    const auto& segments = charts_->list();
    const auto pieces = Charts::barLayout(segments, charts_->totalBytes(), w);
    double x = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // With nothing hovered every segment keeps full strength; otherwise all but the hovered
        // one drop to 0.35.
        const double emphasis = hoverIndex_ < 0 || hoverIndex_ == static_cast<int>(i) ? 1 : 0.35;
        if (pieces[i].width > 0) {
            QColor fill = segments[i].textColored ? textColor_ : toColor(segments[i].color);
            fill.setAlphaF(static_cast<float>(fill.alphaF() * segments[i].alpha * emphasis));
            painter->fillRect(QRectF(x, 0, pieces[i].width, h), fill);
        }
        // Pieces lie 2 apart: widths 100 and 50 start at 0 and 102. A piece without width is not
        // drawn but still takes its gap.
        x += pieces[i].width + 2;
    }
}

void BarItem::hoverAt(double x) {
    int index = -1;
    if (charts_) {
        const auto pieces = Charts::barLayout(charts_->list(), charts_->totalBytes(), width());
        if (auto hit = Charts::barHover(pieces, x)) index = static_cast<int>(*hit);
    }
    // Off the segments the last popup position is kept, so only the index changes there.
    const double popup = index >= 0 ? Charts::popupCenter(width(), x) : popupX_;
    // Movement within one segment still counts as a change when it shifts the popup.
    if (index == hoverIndex_ && popup == popupX_) return;
    hoverIndex_ = index;
    popupX_ = popup;
    emit hoverChanged();
}

SegmentValue BarItem::hovered() const {
    // The index is passed on even when it is −1, which relies on the list answering that with an
    // invalid value.
    return charts_ ? charts_->segments()->at(hoverIndex_) : SegmentValue();
}

void BarItem::leave() {
    if (hoverIndex_ < 0) return;
    hoverIndex_ = -1;
    emit hoverChanged();
}

PieItem::PieItem(QQuickItem* parent)
    : InteractiveChart(parent, true) {
    connect(this, &PieItem::appearanceChanged, this, [this] { update(); });
    connect(this, &PieItem::hoverChanged, this, [this] { update(); });
}

void PieItem::setCharts(CategoryCharts* charts) {
    if (charts_ == charts) return;
    if (charts_) disconnect(charts_, nullptr, this, nullptr);
    charts_ = charts;
    if (charts_) connect(charts_, &CategoryCharts::changed, this, &PieItem::rebuild);
    emit chartsChanged();
    rebuild();
}

// The hover is cleared as soon as the slices are replaced, before any signal goes out: hovered and
// paint index slices_ unchecked, and the old index could lie past the new end.
void PieItem::rebuild() {
    slices_ = charts_ ? Charts::pieSlices(charts_->pieList()) : std::vector<Charts::Slice>{};
    setHover(-1);
    emit partsChanged();
    // Needed besides setHover, which emits nothing, and so repaints nothing, when no slice was
    // hovered.
    update();
}

SegmentValue PieItem::hovered() const {
    return hoverIndex_ >= 0 ? SegmentValue(slices_[static_cast<std::size_t>(hoverIndex_)].segment)
                            : SegmentValue();
}

double PieItem::sum() const {
    double total = 0;
    for (const auto& s : slices_)
        total += static_cast<double>(s.segment.bytes);
    return total;
}

double PieItem::outerRadius() const {
    // Leaves 10 free around the ring: a 200 by 300 item gets radius 90, and one under 20 across
    // gets 0 instead of a negative radius.
    return std::max(0.0, std::min(width(), height()) / 2 - 10);
}

void PieItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const Sunburst::Point center{width() / 2, height() / 2};
    const double outer = outerRadius(), inner = innerRadius();
    std::optional<std::string> hovered;
    // The hovered slice is passed on by segment id, the selected one by category, so pieOpacity
    // can weigh both for each slice.
    if (hoverIndex_ >= 0) hovered = slices_[static_cast<std::size_t>(hoverIndex_)].segment.id;
    std::optional<Category> selected = categoryFromRaw(selected_);
    const QPen outline(QColor::fromRgbF(0, 0, 0, dark_ ? 0.38f : 0.2f), 0.6);
    for (const auto& slice : slices_) {
        const QPainterPath path = toPainterPath(Sunburst::path(center, inner, outer, slice.a0, slice.a1));
        QColor fill = slice.segment.textColored ? textColor_ : toColor(slice.segment.color);
        fill.setAlphaF(static_cast<float>(fill.alphaF() * Charts::pieOpacity(slice, hovered, selected)));
        painter->fillPath(path, fill);
        painter->strokePath(path, outline);
    }
}

int PieItem::sliceAt(double x, double y) const {
    // The hit test expects coordinates relative to the centre, and the same radii that paint uses.
    auto hit = Charts::pieHit(slices_, x - width() / 2, y - height() / 2, innerRadius(), outerRadius());
    return hit ? static_cast<int>(*hit) : -1;
}

void PieItem::setHover(int index) {
    if (index == hoverIndex_) return;
    hoverIndex_ = index;
    emit hoverChanged();
}

void PieItem::hoverAt(double x, double y) {
    setHover(sliceAt(x, y));
}

void PieItem::clickAt(double x, double y) {
    const int index = sliceAt(x, y);
    if (index < 0) return;
    // A slice without a category can be hovered, but clicking it emits nothing.
    if (auto c = slices_[static_cast<std::size_t>(index)].segment.category) emit picked(id(*c));
}

bool PieItem::walk(int key) {
    const int n = static_cast<int>(slices_.size());
    if (n == 0) return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The first press enters at the first slice for Right and at the last for Left. Adding n −
        // 1 steps back without going negative: with 5 slices, Left from 0 gives 4 % 5 = 4.
        setHover(hoverIndex_ < 0 ? (key == Qt::Key_Right ? 0 : n - 1)
                                 : (hoverIndex_ + (key == Qt::Key_Right ? 1 : n - 1)) % n);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no slice singled out the key counts as unused; with one it counts as used even if
        // the slice has no category to pick.
        if (hoverIndex_ < 0) return false;
        if (auto c = slices_[static_cast<std::size_t>(hoverIndex_)].segment.category) emit picked(id(*c));
        return true;
    default:
        return false;
    }
}

// Halfway between the radii and between the angles: radii 62 and 100 with angles 0 and 90 give
// radius 81 at 45. An index out of range gives (−1, −1).
QPointF PieItem::partPoint(int n) const {
    if (n < 0 || n >= static_cast<int>(slices_.size())) return {-1, -1};
    const auto& slice = slices_[static_cast<std::size_t>(n)];
    const auto p = Sunburst::pointAt({width() / 2, height() / 2}, (innerRadius() + outerRadius()) / 2,
                                     (slice.a0 + slice.a1) / 2);
    return {p.x, p.y};
}

QStringList PieItem::partLabels() const {
    QStringList out;
    // Shares are of the shown basis's whole, not of sum(), so they need not add up to 100 percent.
    const double total = charts_ ? charts_->shareTotal() : 0;
    for (const auto& slice : slices_) {
        const auto bytes = static_cast<double>(slice.segment.bytes);
        out << partLabel(QString::fromStdString(slice.segment.title), bytes, Texts::percent(bytes, total));
    }
    return out;
}

} // namespace tokiro::ui
