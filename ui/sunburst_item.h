#pragma once

#include "app/values.h"
#include "chart/geometry.h"
#include "chart/sunburst.h"
#include "ui/focus_chart.h"

#include <QColor>
#include <QPainterPath>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tokiro::ui {

// The interactive ring chart of one folder. It draws the core layout, keeps only the hover
// state, and turns clicks into requests (open, up, select) that its host carries out. The
// layout is cached: it is redone when the focus, the appearance or the tree revision change,
// the shapes when the size changes too; hovering only repaints. The centre label is QML over
// this item, fed by the hover properties.
class SunburstItem : public tokiro::ui::FocusChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool overCenter READ overCenter NOTIFY hoverChanged)
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY focusNodeChanged)
    Q_PROPERTY(double discRadius READ discRadius NOTIFY geometryChanged)

public:
    explicit SunburstItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    bool overCenter() const { return overCenter_; }
    bool hasParent() const { return focus_.valid() && focus_.node()->parent; }

    // Geometry for the current size: outer radius R, centre disc 0.34 R, rings from R·0.34 + 4.
    double outerRadius() const;
    double discRadius() const { return 0.34 * outerRadius(); }
    double ringStart() const { return discRadius() + 4; }
    double ringWidth() const { return (outerRadius() - ringStart()) / Sunburst::levels; }

    const std::vector<Sunburst::Arc>& arcs() const { return arcs_; }
    // The segment carrying the selection mark, if the selected node has one.
    const Sunburst::Arc* selectionArc() const;
    // Where the mark runs: just outside the segment's own ring, so that it stays beside its
    // segment when the folder has fewer than four rings.
    double markRadius(const Sunburst::Arc& arc) const { return ringStart() + arc.level * ringWidth() + 5; }
    // The id of the segment under the pointer (never a remainder), if any.
    const std::optional<std::string>& hovered() const { return hovered_; }
    // Fill opacity of a segment under the current hover.
    double opacityOf(const Sunburst::Arc& arc) const;

    // The ring colour of a listed child, or `fallback` when the first ring has no segment for it.
    Q_INVOKABLE QColor colorOf(const tokiro::NodeRef& node, const QColor& fallback) const;
    // Pointer positions in item coordinates, for the events and for tests.
    Q_INVOKABLE void hoverAt(double x, double y) override;
    void leave() override;
    Q_INVOKABLE void clickAt(double x, double y) override;
    // The node of the segment at a point in item coordinates; invalid over the centre, outside
    // the rings and over a remainder.
    Q_INVOKABLE tokiro::NodeRef nodeAt(double x, double y) const;
    // The centre of a segment's ring band in item coordinates (tests aim with it).
    Q_INVOKABLE QPointF pointOf(const QString& arcId) const;
    // A point inside the segment the keys or the pointer single out; (-1, -1) for none.
    Q_INVOKABLE QPointF activePoint() const;

    // Keys walk the segments as the pointer would hover them: Left and Right between siblings
    // (clockwise, wrapping), Down to the first segment inside, Up to the segment around it and
    // from the first ring to the centre; Return, Enter and Space do what a click there does.
    // Returns whether the key meant something here.
    bool walk(int key) override;

    // One "name、size、share" per segment that has an item, in list order; the index of the
    // active one among them; the point of the n-th, for placing its accessible stand-in.
    QStringList partLabels() const override;
    int activePart() const override;
    QPointF partPoint(int n) const override;

signals:
    void up();

protected:
    void resized() override { reshape(); }
    void relayout() override;
    bool forgetHover() override;
    std::optional<Singled> singled() const override;

private:
    Sunburst::Hit hitAt(double x, double y) const;
    const Sunburst::Arc* activeArc() const;
    void reshape();
    void setHover(std::optional<std::string> id, bool overCenter);
    void activate();
    // The segment around `arc` on the ring inside, if any.
    const Sunburst::Arc* outerOf(const Sunburst::Arc& arc) const;

    std::vector<Sunburst::Arc> arcs_;
    std::unordered_map<const Node*, Sunburst::Rgb> rowColors_;
    std::vector<QPainterPath> shapes_; // one per arc, for the current size
    std::optional<std::string> hovered_;
    bool overCenter_ = false;
};

} // namespace tokiro::ui
