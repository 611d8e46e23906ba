/*
 * Shows a folder as nested tiles and turns pointer and key input into a hover, a selection or a
 * request to open. relayout() fills tiles_ and index_ together, and painting, hit tests and the
 * part methods read them. A tile is followed by its descendants up to its `end`, so stepping from
 * `end` to `end` visits the top level only. The tiles hold bare node pointers, so painting, clicks
 * and keys check focus_.valid() before using them.
 */
#include "ui/treemap_item.h"

#include "ui/category_charts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace tokiro::ui {

namespace {

// A tile's rectangle on whole pixels, so that neighbours share one crisp edge.
QRect snapped(const Treemap::Rect& r) {
    // Both edges are rounded, not the width. With x = 10.4 and w = 10.4 the right edge 20.8
    // becomes 21, where the next tile also starts; a rounded width of 10 would end at 20 and leave
    // a gap.
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Names go only where they can be read.
constexpr double labelMinWidth = 44, labelMinHeight = 18;

} // namespace

TreemapItem::TreemapItem(QQuickItem* parent)
    : FocusChart(parent, true) {}

// Tells the caller whether there was a hover to drop; no signal is sent from here.
bool TreemapItem::forgetHover() {
    return std::exchange(hovered_, nullptr) != nullptr;
}

void TreemapItem::relayout() {
    const Node* focus = focus_.node();
    tiles_ = focus && width() > 0 && height() > 0 ? Treemap::layout(*focus, {0, 0, width(), height()}, dark_)
                                                  : std::vector<Treemap::Tile>{};
    // The index holds positions in tiles_, so it must be rebuilt with every layout; an old
    // position could lie past the new end.
    index_.clear();
    index_.reserve(tiles_.size());
    // Tiles without a node stay out: they would all share the null key.
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].node) index_.emplace(tiles_[i].node, i);
    laidOut();
    // What is singled out keeps its item but has a new rectangle.
    emit hoverChanged();
}

std::optional<std::size_t> TreemapItem::tileOf(const Node* node) const {
    if (!node) return std::nullopt;
    const auto it = index_.find(node);
    return it == index_.end() ? std::nullopt : std::optional(it->second);
}

// A hovered node hides the linked row even when it has no tile in this layout; the result is then
// none.
std::optional<std::size_t> TreemapItem::activeIndex() const {
    if (hovered_) return tileOf(hovered_);
    return tileOf(linked_.node());
}

// With a tile alpha of 0.8, an unrelated tile gets 0.35 * 0.8 = 0.28. paint() works out the same
// emphasis itself, so a change here belongs there too.
double TreemapItem::opacityOf(std::size_t tile) const {
    const auto active = activeIndex();
    const double emphasis = !active || Treemap::related(tiles_, tile, *active) ? 1 : 0.35;
    return emphasis * tiles_[tile].alpha;
}

void TreemapItem::paint(QPainter* painter) {
    painted_ = 0;
    if (!focus_.valid()) return;
    // Looked up once for the whole pass, since neither the hover nor the layout changes while
    // painting.
    const auto active = activeIndex();
    const QColor outline = QColor::fromRgbF(0, 0, 0, dark_ ? 0.38f : 0.22f);
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    // A folder comes before its descendants, so the children are painted over it.
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const Treemap::Tile& t = tiles_[i];
        const QRect r = snapped(t.rect);
        // Less than a pixel shows nothing but noise.
        if (r.width() < 1 || r.height() < 1) continue;
        ++painted_;
        const double emphasis = !active || Treemap::related(tiles_, i, *active) ? 1 : 0.35;
        painter->fillRect(r, toColor(t.color, emphasis * t.alpha));
        painter->setPen(QPen(outline, 1));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on its path, so half a pixel of inset keeps the outline within the
        // tile. On a tile 10 wide at x = 0 it runs along 0.5 and 9.5, covering pixels 0 and 9.
        painter->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        // A folder's name goes in its band; a leaf's in its corner. A folder without a band
        // keeps its name to itself: it would lie over its children.
        const bool leaf = t.end == static_cast<int>(i) + 1;
        if (t.titled || (leaf && r.width() >= labelMinWidth && r.height() >= labelMinHeight)) {
            const QRectF room = t.titled ? QRectF(r.x() + 4, r.y(), r.width() - 8, Treemap::titleBand)
                                         : QRectF(r).adjusted(4, 2, -4, -2);
            const QString text =
                metrics.elidedText(QString::fromUtf8(Treemap::name(t)), Qt::ElideMiddle, room.width());
            // The small-files tile takes its ink from the appearance, black when light and white
            // when dark; other tiles take it from their own lightness.
            const bool onLight = t.light && !t.isSmall();
            QColor ink = onLight || (!dark_ && t.isSmall()) ? QColor(0, 0, 0) : QColor(255, 255, 255);
            ink.setAlphaF(static_cast<float>(0.85 * emphasis));
            painter->setPen(ink);
            painter->drawText(room, Qt::AlignLeft | (t.titled ? Qt::AlignVCenter : Qt::AlignTop), text);
        }
    }
    // Drawn after the loop, so that no tile covers the mark. An inset of half the 3 pixel pen
    // keeps it inside the tile.
    if (const auto mark = tileOf(selected_.node())) {
        QPen pen(accent_, 3);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(snapped(tiles_[*mark].rect)).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

std::optional<FocusChart::Singled> TreemapItem::singled() const {
    const auto a = activeIndex();
    if (!a) return std::nullopt;
    const Treemap::Tile& t = tiles_[*a];
    return Singled{t.node, QString::fromUtf8(Treemap::name(t)), t.bytes, t.color};
}

// The layout's own rectangle, without the rounding to whole pixels that paint() applies.
QRectF TreemapItem::activeRect() const {
    const auto a = activeIndex();
    if (!a) return {};
    const Treemap::Rect& r = tiles_[*a].rect;
    return {r.x, r.y, r.w, r.h};
}

// Moving about within one tile ends at the first test, so it costs no signal and no repaint.
void TreemapItem::setHover(const Node* node) {
    if (node == hovered_) return;
    hovered_ = node;
    emit hoverChanged();
    update();
}

void TreemapItem::hoverAt(double x, double y) {
    const auto i = Treemap::hit(tiles_, x, y);
    // The small-files tile stands for many things and is never singled out.
    setHover(i ? tiles_[*i].node : nullptr);
}

void TreemapItem::leave() {
    setHover(nullptr);
}

NodeRef TreemapItem::nodeAt(double x, double y) const {
    if (!focus_.valid()) return {};
    const auto i = Treemap::hit(tiles_, x, y);
    return i ? focus_.other(tiles_[*i].node) : NodeRef();
}

// Callers check the focus first, because the node is read here. A folder without children is
// selected even when openFolders is set.
void TreemapItem::activate(std::size_t tile, bool openFolders) {
    const Node* n = tiles_[tile].node;
    if (!n) return;
    const NodeRef ref = focus_.other(n);
    if (openFolders && n->isDirectory && !n->children.empty())
        emit open(ref);
    else
        emit select(ref);
}

void TreemapItem::clickAt(double x, double y) {
    // Once the tree that owned the focus is gone, the cached tiles point nowhere.
    if (!focus_.valid()) return;
    if (const auto i = Treemap::hit(tiles_, x, y)) activate(*i, false);
}

void TreemapItem::doubleClickAt(double x, double y) {
    if (!focus_.valid()) return;
    if (const auto i = Treemap::hit(tiles_, x, y)) activate(*i, true);
}

void TreemapItem::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared as it is read, so one double click swallows one release and the next
    // click works as usual.
    if (std::exchange(swallowRelease_, false)) return;
    InteractiveChart::mouseReleaseEvent(event);
}

void TreemapItem::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    // Its release would otherwise select whatever lies under the pointer in the folder opened.
    swallowRelease_ = true;
    doubleClickAt(event->position().x(), event->position().y());
}

QPointF TreemapItem::pointOfNode(const NodeRef& node) const {
    const auto i = tileOf(node.node());
    if (!i) return {-1, -1};
    const Treemap::Rect& r = tiles_[*i].rect;
    return {r.x + r.w / 2, r.y + r.h / 2};
}

QPointF TreemapItem::activePoint() const {
    const auto a = activeIndex();
    if (!a) return {-1, -1};
    const Treemap::Rect& r = tiles_[*a].rect;
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Returns whether the key was used. Keys move the same hover as the pointer, through setHover().
bool TreemapItem::walk(int key) {
    if (!focus_.valid()) return false;
    const auto at = activeIndex();
    // With no neighbour on that side the hover stays put, but the key still counts as used.
    auto go = [&](std::optional<std::size_t> i) {
        if (i) setHover(tiles_[*i].node);
        return true;
    };
    auto first = [&]() -> std::optional<std::size_t> {
        // Jumps over whole subtrees: if tile 0 ends at 4, the next one tried is tile 4, not its
        // child at 1.
        for (std::size_t i = 0; i < tiles_.size(); i = static_cast<std::size_t>(tiles_[i].end))
            if (tiles_[i].node) return i;
        return std::nullopt;
    };
    using D = Treemap::Direction;
    auto way = [&](D d) { return at ? go(Treemap::neighbour(tiles_, *at, d)) : go(first()); };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!at) return false;
        activate(*at, key != Qt::Key_Space);
        return true;
    case Qt::Key_Left:
        return way(D::left);
    case Qt::Key_Right:
        return way(D::right);
    case Qt::Key_Up:
        return way(D::up);
    case Qt::Key_Down:
        return way(D::down);
    default:
        return false;
    }
}

// Top-level tiles without a node are left out. activePart() and partPoint() count in the same way,
// so a number means the same part in all three.
QStringList TreemapItem::partLabels() const {
    QStringList out;
    for (std::size_t i = 0; i < tiles_.size(); i = static_cast<std::size_t>(tiles_[i].end))
        if (tiles_[i].node) out << labelFor(QString::fromUtf8(Treemap::name(tiles_[i])), tiles_[i].bytes);
    return out;
}

int TreemapItem::activePart() const {
    const auto active = activeIndex();
    // A tile inside a folder is not a part, so singling it out gives -1 rather than the part
    // around it.
    if (!active || tiles_[*active].parent >= 0) return -1;
    int n = 0;
    for (std::size_t i = 0; i < tiles_.size(); i = static_cast<std::size_t>(tiles_[i].end)) {
        if (i == *active) return n;
        // Only tiles with a node advance the number, as in partLabels().
        n += tiles_[i].node != nullptr;
    }
    return -1;
}

QPointF TreemapItem::partPoint(int n) const {
    for (std::size_t i = 0; i < tiles_.size(); i = static_cast<std::size_t>(tiles_[i].end))
        if (tiles_[i].node && n-- == 0) {
            const Treemap::Rect& r = tiles_[i].rect;
            return {r.x + r.w / 2, r.y + r.h / 2};
        }
    return {-1, -1};
}

} // namespace tokiro::ui
