#pragma once

#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// What the painted charts share: the pointer's hover and a click on release turned into their
// item coordinates, keys walked while focused, whether the focus came by keys, and the parts
// a screen reader lists (one "name、size、share" each, and the part the pointer or the keys
// single out). A chart says what a point, a key and a part mean; this class says when.
class InteractiveChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    // Focus that came by Tab (or Shift+Tab, or a shortcut): only that draws the focus ring.
    Q_PROPERTY(bool keyFocus READ keyFocus NOTIFY keyFocusChanged)
    // For assistive technology: the parts in reading order, and the one singled out (-1 for
    // none) with its label (empty for none).
    Q_PROPERTY(QStringList partLabels READ partLabels NOTIFY partsChanged)
    Q_PROPERTY(int activePart READ activePart NOTIFY hoverChanged)
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY hoverChanged)

public:
    bool keyFocus() const { return keyFocus_; }

    // The pointer at a point in item coordinates, and off the chart.
    virtual void hoverAt(double x, double y) = 0;
    Q_INVOKABLE virtual void leave() = 0;
    // A click released over the chart; charts that take none leave it.
    virtual void clickAt(double x, double y);
    // A key without modifiers while focused; returns whether it meant something here.
    Q_INVOKABLE virtual bool walk(int key);

    virtual QStringList partLabels() const { return {}; }
    virtual int activePart() const { return -1; }
    virtual QString activeLabel() const;
    // Where part n's accessible stand-in sits, in item coordinates; (-1, -1) for none.
    Q_INVOKABLE virtual QPointF partPoint(int n) const;

    // How a screen reader hears one part: "name、size、share".
    static QString partLabel(const QString& name, double bytes, const QString& share);

signals:
    void keyFocusChanged();
    void partsChanged();
    void hoverChanged();
    // The size changed: radii and the points of the parts move.
    void geometryChanged();

protected:
    // `clickable`: left clicks are the chart's; else they pass to what lies below.
    InteractiveChart(QQuickItem* parent, bool clickable);
    // After the size changed, before geometryChanged.
    virtual void resized() {}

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
    // Tells a screen reader that the part the keys moved to is its focus now.
    void focusPart();

    bool keyFocus_ = false;
};

} // namespace tokiro::ui
