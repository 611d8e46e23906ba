/*
 * Draws one folder's rings and turns pointer positions and keys into a hover or into requests to
 * open, select or go up. A layout pass fills `arcs_` from the focused folder, then builds
 * `shapes_` index for index, and painting reads the two side by side. Pointer and keys both go
 * through `setHover`, so they share one highlight; with nothing hovered, the linked node takes its
 * place. Segments hold plain pointers into the tree, so the focus must be valid before a segment's
 * node is followed.
 */
#include "ui/sunburst_item.h"

#include "ui/category_charts.h"
#include "ui/chart_items.h"
#include "ui/folder_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tokiro::ui {

SunburstItem::SunburstItem(QQuickItem* parent)
    : FocusChart(parent, true) {}

// Clears quietly: no signal and no repaint here, only the answer whether there was a hover to
// forget.
bool SunburstItem::forgetHover() {
    const bool had = hovered_ || overCenter_;
    hovered_.reset();
    overCenter_ = false;
    return had;
}

// Replacing `arcs_` ends the life of every segment pointer handed out before. The hover survives
// because it is kept as an id, not as a pointer. Row colours come from the same segments, so list
// and ring agree.
void SunburstItem::relayout() {
    const Node* focus = focus_.node();
    arcs_ = focus ? Sunburst::layout(*focus, dark_) : std::vector<Sunburst::Arc>{};
    rowColors_ = FolderList::rowColors(arcs_);
    reshape();
    laidOut();
}

void SunburstItem::reshape() {
    // Rebuilt whole, in the order of `arcs_`, since `paint` pairs the two by index. Level 1 spans
    // `s` to `s + w`, level 2 `s + w` to `s + 2w`.
    shapes_.clear();
    shapes_.reserve(arcs_.size());
    const Sunburst::Point center{width() / 2, height() / 2};
    const double s = ringStart(), w = ringWidth();
    for (const auto& a : arcs_)
        shapes_.push_back(
            toPainterPath(Sunburst::path(center, s + (a.level - 1) * w, s + a.level * w, a.a0, a.a1)));
    update();
}

// The shorter side decides: 400 by 300 gives 300 / 2 - 10 = 140. Below 20 the result stays at
// zero.
double SunburstItem::outerRadius() const {
    return std::max(0.0, std::min(width(), height()) / 2 - 10);
}

// The hover wins over the linked node. The result points into `arcs_` and is good only until the
// next layout.
const Sunburst::Arc* SunburstItem::activeArc() const {
    if (hovered_) {
        for (const auto& a : arcs_)
            if (a.id == *hovered_) return &a;
        // A hovered id that the present layout lacks singles out nothing; it does not fall back to
        // the linked node.
        return nullptr;
    }
    if (const Node* n = linked_.node())
        for (const auto& a : arcs_)
            if (a.node == n) return &a;
    return nullptr;
}

const Sunburst::Arc* SunburstItem::selectionArc() const {
    const Node* selected = selected_.node();
    // Segments without a node hold null, so a null selection would otherwise match the first of
    // them.
    if (!selected) return nullptr;
    for (const auto& a : arcs_)
        if (a.node == selected) return &a;
    return nullptr;
}

// Dims what is unrelated to the active segment: an alpha of 0.8 becomes 0.28. With nothing active,
// each segment keeps its own alpha.
double SunburstItem::opacityOf(const Sunburst::Arc& arc) const {
    const Sunburst::Arc* active = activeArc();
    const double emphasis = !active || Sunburst::related(arc, *active) ? 1 : 0.35;
    return emphasis * arc.alpha;
}

void SunburstItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor::fromRgbF(0, 0, 0, dark_ ? 0.38f : 0.22f), 0.6);
    for (std::size_t i = 0; i < arcs_.size() && i < shapes_.size(); ++i) {
        painter->fillPath(shapes_[i], toColor(arcs_[i].color, opacityOf(arcs_[i])));
        painter->strokePath(shapes_[i], outline);
    }
    const QPointF c(width() / 2, height() / 2);
    if (const Sunburst::Arc* mark = selectionArc()) {
        const double r = markRadius(*mark);
        // The mark stops one degree short at either end: a segment from 30 to 90 is marked from 31
        // to 89, a span of 58. Segments under two degrees get zero, as a negative span would run
        // backwards.
        const double span = std::max(0.0, (mark->a1 - 1) - (mark->a0 + 1));
        QPainterPath arc;
        const auto start = Sunburst::pointAt({c.x(), c.y()}, r, mark->a0 + 1);
        // Without this move, `arcTo` would first draw a line from the path's origin to the start
        // of the arc.
        arc.moveTo(start.x, start.y);
        // Qt's angles start at three o'clock and turn counter-clockwise.
        arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 - (mark->a0 + 1), -span);
        QPen pen(accent_, 3);
        pen.setCapStyle(Qt::RoundCap);
        painter->strokePath(arc, pen);
    }
    const double h = discRadius();
    // The disc darkens under the pointer only when there is a folder to go up to.
    const bool lifted = overCenter_ && hasParent();
    const float disc = dark_ ? (lifted ? 0.45f : 0.30f) : (lifted ? 0.10f : 0.05f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, disc));
    painter->drawEllipse(c, h, h);
}

std::optional<FocusChart::Singled> SunburstItem::singled() const {
    const Sunburst::Arc* a = activeArc();
    if (!a) return std::nullopt;
    return Singled{a->node, QString::fromUtf8(a->name), a->bytes, a->color};
}

QColor SunburstItem::colorOf(const NodeRef& node, const QColor& fallback) const {
    auto it = rowColors_.find(node.node());
    return it == rowColors_.end() ? fallback : toColor(it->second);
}

Sunburst::Hit SunburstItem::hitAt(double x, double y) const {
    // The hole is where the rings start, so the band around the disc counts as centre.
    return Sunburst::hit(arcs_, x - width() / 2, y - height() / 2, outerRadius(), ringStart());
}

void SunburstItem::setHover(std::optional<std::string> id, bool overCenter) {
    // Moving about inside one segment neither signals nor repaints.
    if (id == hovered_ && overCenter == overCenter_) return;
    hovered_ = std::move(id);
    overCenter_ = overCenter;
    emit hoverChanged();
    update();
}

void SunburstItem::hoverAt(double x, double y) {
    const Sunburst::Hit hit = hitAt(x, y);
    switch (hit.kind) {
    case Sunburst::Hit::Kind::arc:
        // The grey remainder stands for many things and is never singled out.
        setHover(hit.arc->isSmall() ? std::nullopt : std::optional(hit.arc->id), false);
        break;
    case Sunburst::Hit::Kind::center:
        setHover(std::nullopt, true);
        break;
    case Sunburst::Hit::Kind::none:
        setHover(std::nullopt, false);
        break;
    }
}

void SunburstItem::leave() {
    setHover(std::nullopt, false);
}

// Only segments with a node that are not remainders give a reference; it is made through `focus_`,
// which must still be valid.
NodeRef SunburstItem::nodeAt(double x, double y) const {
    if (!focus_.valid()) return {};
    const Sunburst::Hit hit = hitAt(x, y);
    if (hit.kind != Sunburst::Hit::Kind::arc || !hit.arc->node || hit.arc->isSmall()) return {};
    return focus_.other(hit.arc->node);
}

void SunburstItem::clickAt(double x, double y) {
    // Once the tree that owned the focus is gone, the cached segments point nowhere.
    if (!focus_.valid()) return;
    const Sunburst::Hit hit = hitAt(x, y);
    if (hit.kind == Sunburst::Hit::Kind::center) {
        emit up();
        return;
    }
    if (hit.kind != Sunburst::Hit::Kind::arc || !hit.arc->node) return;
    const Node* n = hit.arc->node;
    const NodeRef ref = focus_.other(n);
    // Only a folder with something in it can be opened; files and empty folders are selected.
    if (n->isDirectory && !n->children.empty())
        emit open(ref);
    else
        emit select(ref);
}

QPointF SunburstItem::pointOf(const QString& arcId) const {
    const std::string id = arcId.toStdString();
    for (const auto& a : arcs_)
        if (a.id == id) {
            // Half a ring back from the outer edge: with rings starting at 70 and 30 wide, level 2
            // gives 70 + 1.5 * 30 = 115.
            const double r = ringStart() + (a.level - 0.5) * ringWidth();
            const auto p = Sunburst::pointAt({width() / 2, height() / 2}, r, (a.a0 + a.a1) / 2);
            return {p.x, p.y};
        }
    return {-1, -1};
}

// Counts `n` down over segments with a node only, the numbering `partLabels` and `activePart` use;
// the three must skip the same ones. Too large or negative an `n` finds none.
QPointF SunburstItem::partPoint(int n) const {
    for (const auto& a : arcs_)
        if (a.node && n-- == 0) return pointOf(QString::fromStdString(a.id));
    return {-1, -1};
}

QPointF SunburstItem::activePoint() const {
    const Sunburst::Arc* a = activeArc();
    return a ? pointOf(QString::fromStdString(a->id)) : QPointF(-1, -1);
}

QStringList SunburstItem::partLabels() const {
    QStringList out;
    for (const auto& a : arcs_)
        if (a.node) out << labelFor(QString::fromUtf8(a.name), a.bytes);
    return out;
}

int SunburstItem::activePart() const {
    const Sunburst::Arc* active = activeArc();
    if (!active || !active->node) return -1;
    int n = 0;
    for (const auto& a : arcs_) {
        // Comparing addresses works because `activeArc` returns a pointer into this same vector.
        // For a named segment, a nameless one and a second named one, the last has index 1, not 2.
        if (&a == active) return n;
        n += a.node != nullptr;
    }
    return -1;
}

// Found by angle: a level 2 segment from 40 to 60 lies in the level 1 segment from 30 to 90. The
// comparison has no tolerance, so inner angles must stay within the outer ones. The first ring
// finds nothing.
const Sunburst::Arc* SunburstItem::outerOf(const Sunburst::Arc& arc) const {
    for (const auto& a : arcs_)
        if (a.level == arc.level - 1 && a.a0 <= arc.a0 && arc.a1 <= a.a1) return &a;
    return nullptr;
}

bool SunburstItem::walk(int key) {
    if (!focus_.valid()) return false;
    const Sunburst::Arc* at = activeArc();
    // A null target leaves the hover alone but still counts as handled, so Down on a segment with
    // nothing inside just stays put.
    auto go = [&](const Sunburst::Arc* a) {
        if (a) setHover(a->id, false);
        return true;
    };
    // Remainders are skipped: the pointer never singles them out either.
    auto firstInside = [&](const Sunburst::Arc* around) -> const Sunburst::Arc* {
        for (const auto& a : arcs_)
            if (a.node && (around ? a.level == around->level + 1 && outerOf(a) == around : a.level == 1))
                return &a;
        return nullptr;
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing singled out the key is left for others to handle.
        if (!at && !overCenter_) return false;
        activate();
        return true;
    case Qt::Key_Down:
        return go(firstInside(at));
    case Qt::Key_Up:
        if (!at) return go(firstInside(nullptr));
        if (const Sunburst::Arc* around = outerOf(*at)) return go(around);
        // Nothing lies around a first-ring segment, so Up reaches the centre.
        setHover(std::nullopt, true);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!at) return go(firstInside(nullptr));
        std::vector<const Sunburst::Arc*> siblings;
        const Sunburst::Arc* around = outerOf(*at);
        for (const auto& a : arcs_)
            if (a.node && a.level == at->level && outerOf(a) == around) siblings.push_back(&a);
        const auto here = std::find(siblings.begin(), siblings.end(), at) - siblings.begin();
        const auto n = static_cast<std::ptrdiff_t>(siblings.size());
        // Left adds `n - 1` instead of subtracting one, so the index never goes negative: among 4
        // siblings, Left from 0 gives 3 % 4 = 3, Right from 3 gives 4 % 4 = 0.
        return go(siblings[static_cast<std::size_t>((here + (key == Qt::Key_Right ? 1 : n - 1)) % n)]);
    }
    default:
        return false;
    }
}

void SunburstItem::activate() {
    // The centre is asked first, because `activeArc` may still name the linked node while the
    // centre is hovered. `walk` has already checked the focus.
    if (overCenter_) {
        emit up();
        return;
    }
    const Sunburst::Arc* a = activeArc();
    if (!a || !a->node) return;
    const NodeRef ref = focus_.other(a->node);
    if (a->node->isDirectory && !a->node->children.empty())
        emit open(ref);
    else
        emit select(ref);
}

} // namespace tokiro::ui
