#pragma once

#include "app/values.h"
#include "chart/treemap.h"
#include "ui/focus_chart.h"

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tokiro::ui {

// The folder shown as nested tiles, the other view beside the ring. It draws the core layout,
// keeps only the hover, and turns a click into a selection and a double click into a request
// to open a folder; the host carries both out. The layout is redone when the focus, the size,
// the appearance or the tree revision change; hovering only repaints. The hover label is QML
// over this item, fed by the hover properties.
class TreemapItem : public tokiro::ui::FocusChart {
    Q_OBJECT
    QML_ELEMENT
    // The active tile's rectangle in item coordinates, for placing the label beside it.
    Q_PROPERTY(QRectF activeRect READ activeRect NOTIFY hoverChanged)

public:
    explicit TreemapItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QRectF activeRect() const;

    const std::vector<Treemap::Tile>& tiles() const { return tiles_; }
    // The tile the pointer, the keys or the hovered row single out, in that order.
    std::optional<std::size_t> activeIndex() const;
    // Fill opacity of a tile under the current hover: what is not on the active tile's line of
    // descent is dimmed, as on the ring.
    double opacityOf(std::size_t tile) const;
    // The tiles the last paint drew: only those of a pixel or more.
    int paintedTiles() const { return painted_; }

    Q_INVOKABLE void hoverAt(double x, double y) override;
    void leave() override;
    // A click selects the item under it; a double click opens a folder with children and
    // selects anything else. The small-files tile takes neither.
    Q_INVOKABLE void clickAt(double x, double y) override;
    Q_INVOKABLE void doubleClickAt(double x, double y);
    // The node of the tile at a point; invalid over a small-files tile and outside.
    Q_INVOKABLE tokiro::NodeRef nodeAt(double x, double y) const;
    // The centre of the tile of `node`, (-1, -1) when it has none (tests aim with it).
    Q_INVOKABLE QPointF pointOfNode(const tokiro::NodeRef& node) const;
    // A point inside the tile the keys or the pointer single out; (-1, -1) for none.
    Q_INVOKABLE QPointF activePoint() const;

    // The arrows go to the neighbouring tile of the same folder (the first key to the first
    // tile); Return and Enter do what a double click does, Space what a click does.
    bool walk(int key) override;

    // One "name、size、share" per tile of the focus's own children, in list order.
    QStringList partLabels() const override;
    int activePart() const override;
    QPointF partPoint(int n) const override;

protected:
    void resized() override { relayout(); }
    void relayout() override;
    bool forgetHover() override;
    std::optional<Singled> singled() const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHover(const Node* node);
    std::optional<std::size_t> tileOf(const Node* node) const;
    void activate(std::size_t tile, bool openFolders);

    int painted_ = 0;
    // The release that ends a double click is not a click of its own.
    bool swallowRelease_ = false;

    std::vector<Treemap::Tile> tiles_;
    std::unordered_map<const Node*, std::size_t> index_;
    // Kept by node, so that a new layout at another size keeps what the keys singled out.
    const Node* hovered_ = nullptr;
};

} // namespace tokiro::ui
