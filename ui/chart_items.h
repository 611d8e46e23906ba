#pragma once

#include "chart/geometry.h"
#include "chart/segments.h"
#include "ui/interactive_chart.h"
#include "ui/list_models.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

class CategoryCharts;

// The stacked category bar. Hover follows the shared interval rule; the popup itself is QML.
// The base is named in full: the QML type registrar resolves it by that name.
class BarItem : public tokiro::ui::InteractiveChart {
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
    // The hover state for a pointer at x (exposed for tests); the bar is one band, so only x
    // counts.
    Q_INVOKABLE void hoverAt(double x);
    void hoverAt(double x, double) override { hoverAt(x); }
    void leave() override;

signals:
    void chartsChanged();
    void appearanceChanged();

private:
    QPointer<CategoryCharts> charts_;
    QColor textColor_;
    int hoverIndex_ = -1;
    double popupX_ = 0;
};

// The category doughnut. Hover and click by angle and radius; the centre texts are QML.
class PieItem : public tokiro::ui::InteractiveChart {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::ui::CategoryCharts* charts READ charts WRITE setCharts NOTIFY chartsChanged)
    Q_PROPERTY(int selected MEMBER selected_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark MEMBER dark_ NOTIFY appearanceChanged)
    Q_PROPERTY(double sum READ sum NOTIFY partsChanged)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverChanged)
    Q_PROPERTY(tokiro::ui::SegmentValue hovered READ hovered NOTIFY hoverChanged)
    Q_PROPERTY(double innerRadius READ innerRadius NOTIFY geometryChanged)

public:
    explicit PieItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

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
    Q_INVOKABLE void hoverAt(double x, double y) override;
    void leave() override { setHover(-1); }
    Q_INVOKABLE void clickAt(double x, double y) override;
    // Left and Right single out the slices in turn (wrapping) as hovering would; Return, Enter
    // and Space do what a click on that slice does. Returns whether the key meant something.
    bool walk(int key) override;
    // "title、size、share" per slice, in order; the middle of slice n in item coordinates.
    QStringList partLabels() const override;
    int activePart() const override { return hoverIndex_; }
    QPointF partPoint(int n) const override;

signals:
    void chartsChanged();
    void appearanceChanged();
    void picked(int category);

private:
    void rebuild();
    void setHover(int index);

    QPointer<CategoryCharts> charts_;
    std::vector<Charts::Slice> slices_;
    int selected_ = -1;
    QColor textColor_;
    bool dark_ = true;
    int hoverIndex_ = -1;
};

// The core's ring outline as a path with real arcs (crisp at any scale).
QPainterPath toPainterPath(const Sunburst::RingPath& ring);

} // namespace tokiro::ui
