#pragma once

#include "app/values.h"
#include "chart/geometry.h"
#include "chart/sunburst.h"

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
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
class SunburstItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Focus that came by Tab (or Shift+Tab, or a shortcut): only that draws the focus ring.
    Q_PROPERTY(bool keyFocus READ keyFocus NOTIFY keyFocusChanged)
    Q_PROPERTY(tokiro::NodeRef focusNode READ focusNode WRITE setFocusNode NOTIFY focusNodeChanged)
    Q_PROPERTY(tokiro::NodeRef selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    // Set by the host when the tree changed in place; any new value redoes the layout.
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
    // Grows with every new layout.
    Q_PROPERTY(int layoutRevision READ layoutRevision NOTIFY layoutChanged)

    Q_PROPERTY(bool active READ active NOTIFY hoverChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY hoverChanged)
    Q_PROPERTY(double activeBytes READ activeBytes NOTIFY hoverChanged)
    Q_PROPERTY(QColor activeColor READ activeColor NOTIFY hoverChanged)
    Q_PROPERTY(QString activeShare READ activeShare NOTIFY hoverChanged)
    Q_PROPERTY(bool overCenter READ overCenter NOTIFY hoverChanged)
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY focusNodeChanged)
    Q_PROPERTY(double discRadius READ discRadius NOTIFY geometryChanged)
    // For assistive technology: one "name、size、share" per segment that has an item, in list
    // order, and the same text for the active one (empty for none).
    Q_PROPERTY(QStringList segmentLabels READ segmentLabels NOTIFY layoutChanged)
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY hoverChanged)

public:
    explicit SunburstItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    bool keyFocus() const { return keyFocus_; }

    NodeRef focusNode() const { return focus_; }
    void setFocusNode(const NodeRef& focus);
    NodeRef selected() const { return selected_; }
    void setSelected(const NodeRef& node);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QColor accent() const { return accent_; }
    void setAccent(const QColor& accent);
    int revision() const { return revision_; }
    void setRevision(int revision);
    int layoutRevision() const { return layoutRevision_; }

    bool active() const { return activeArc() != nullptr; }
    QString activeName() const;
    double activeBytes() const;
    QColor activeColor() const;
    QString activeShare() const;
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
    // The id of the segment under the pointer (never a remainder), if any.
    const std::optional<std::string>& hovered() const { return hovered_; }
    // Fill opacity of a segment under the current hover.
    double opacityOf(const Sunburst::Arc& arc) const;

    // The ring colour of a listed child, or `fallback` when the first ring has no segment for it.
    Q_INVOKABLE QColor colorOf(const tokiro::NodeRef& node, const QColor& fallback) const;
    // Pointer positions in item coordinates, for the events and for tests.
    Q_INVOKABLE void hoverAt(double x, double y);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void clickAt(double x, double y);
    // The node of the segment at a point in item coordinates; invalid over the centre, outside
    // the rings and over a remainder.
    Q_INVOKABLE tokiro::NodeRef nodeAt(double x, double y) const;
    // The centre of a segment's ring band in item coordinates (tests aim with it).
    Q_INVOKABLE QPointF pointOf(const QString& arcId) const;
    // The point of the n-th labelled segment, for placing its accessible stand-in.
    Q_INVOKABLE QPointF labelPoint(int n) const;

    // Keys walk the segments as the pointer would hover them: Left and Right between siblings
    // (clockwise, wrapping), Down to the first segment inside, Up to the segment around it and
    // from the first ring to the centre; Return, Enter and Space do what a click there does.
    // Returns whether the key meant something here.
    Q_INVOKABLE bool walk(int key);

    QStringList segmentLabels() const;
    QString activeLabel() const;

signals:
    void keyFocusChanged();
    void focusNodeChanged();
    void selectedChanged();
    void darkChanged();
    void accentChanged();
    void revisionChanged();
    void layoutChanged();
    void hoverChanged();
    void geometryChanged();
    void open(const tokiro::NodeRef& node);
    void up();
    void select(const tokiro::NodeRef& node);

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void setKeyFocus(bool on);
    Sunburst::Hit hitAt(double x, double y) const;
    const Sunburst::Arc* activeArc() const;
    void relayout();
    void reshape();
    void setHover(std::optional<std::string> id, bool overCenter);
    void activate();
    QString labelOf(const Sunburst::Arc& arc) const;
    // The segment around `arc` on the ring inside, if any.
    const Sunburst::Arc* outerOf(const Sunburst::Arc& arc) const;

    NodeRef focus_;
    NodeRef selected_;
    bool dark_ = true;
    QColor accent_ = QColor(10, 132, 255);
    int revision_ = 0;
    int layoutRevision_ = 0;

    std::vector<Sunburst::Arc> arcs_;
    std::unordered_map<const Node*, Sunburst::Rgb> rowColors_;
    std::vector<QPainterPath> shapes_; // one per arc, for the current size
    std::optional<std::string> hovered_;
    bool overCenter_ = false;
    bool keyFocus_ = false;
};

} // namespace tokiro::ui
