#pragma once

#include "chart/geometry.h"
#include "chart/segments.h"
#include "ui/list_models.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

class CategoryCharts;

// The stacked category bar. Hover follows the shared interval rule; the popup itself is QML.
class BarItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::ui::CategoryCharts* charts READ charts WRITE setCharts NOTIFY chartsChanged)
    Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverChanged)
    Q_PROPERTY(double popupX READ popupX NOTIFY hoverChanged)
    Q_PROPERTY(tokiro::ui::SegmentValue hovered READ hovered NOTIFY hoverChanged)

public:
    explicit BarItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    CategoryCharts* charts() const { return charts_; }
    void setCharts(CategoryCharts* charts);
    int hoverIndex() const { return hoverIndex_; }
    double popupX() const { return popupX_; }
    // The segment under the pointer, invalid for none.
    SegmentValue hovered() const;
    // The hover state for a pointer at x (exposed for tests).
    Q_INVOKABLE void hoverAt(double x);
    Q_INVOKABLE void leave();

signals:
    void chartsChanged();
    void appearanceChanged();
    void hoverChanged();

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    QPointer<CategoryCharts> charts_;
    QColor textColor_;
    int hoverIndex_ = -1;
    double popupX_ = 0;
};

// The category doughnut. Hover and click by angle and radius; the centre texts are QML.
class PieItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Focus that came by Tab (or Shift+Tab, or a shortcut): only that draws the focus ring.
    Q_PROPERTY(bool keyFocus READ keyFocus NOTIFY keyFocusChanged)
    Q_PROPERTY(tokiro::ui::CategoryCharts* charts READ charts WRITE setCharts NOTIFY chartsChanged)
    Q_PROPERTY(int selected MEMBER selected_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark MEMBER dark_ NOTIFY appearanceChanged)
    Q_PROPERTY(double sum READ sum NOTIFY slicesChanged)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverChanged)
    Q_PROPERTY(tokiro::ui::SegmentValue hovered READ hovered NOTIFY hoverChanged)
    Q_PROPERTY(double innerRadius READ innerRadius NOTIFY geometryChanged)
    // For assistive technology: "title、size、share" per slice, in order.
    Q_PROPERTY(QStringList sliceLabels READ sliceLabels NOTIFY slicesChanged)

public:
    explicit PieItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    bool keyFocus() const { return keyFocus_; }

    CategoryCharts* charts() const { return charts_; }
    void setCharts(CategoryCharts* charts);
    double sum() const;
    int hoverIndex() const { return hoverIndex_; }
    // The slice under the pointer, invalid for none.
    SegmentValue hovered() const;
    double outerRadius() const;
    double innerRadius() const { return 0.62 * outerRadius(); }
    // The slice under a point of the item, -1 for none.
    Q_INVOKABLE int sliceAt(double x, double y) const;
    Q_INVOKABLE void hoverAt(double x, double y);
    Q_INVOKABLE void clickAt(double x, double y);
    // Left and Right single out the slices in turn (wrapping) as hovering would; Return, Enter
    // and Space do what a click on that slice does. Returns whether the key meant something.
    Q_INVOKABLE bool walk(int key);
    // The middle of slice n in item coordinates.
    Q_INVOKABLE QPointF slicePoint(int n) const;
    QStringList sliceLabels() const;

signals:
    void keyFocusChanged();
    void chartsChanged();
    void appearanceChanged();
    void slicesChanged();
    void hoverChanged();
    void geometryChanged();
    void picked(int category);

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void setKeyFocus(bool on);
    void rebuild();
    void setHover(int index);

    QPointer<CategoryCharts> charts_;
    std::vector<Charts::Slice> slices_;
    int selected_ = -1;
    QColor textColor_;
    bool dark_ = true;
    int hoverIndex_ = -1;
    bool keyFocus_ = false;
};

// The core's ring outline as a path with real arcs (crisp at any scale).
QPainterPath toPainterPath(const Sunburst::RingPath& ring);

} // namespace tokiro::ui
