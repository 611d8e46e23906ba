#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// An item's size across the records of its place, as a small line: one point per record, the
// line broken where the item was absent (a negative value), the record on screen a larger dot.
class SparklineItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> values READ values WRITE setValues NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor markColor MEMBER markColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(int mark MEMBER mark_ NOTIFY appearanceChanged) // the record on screen, -1 for none

public:
    explicit SparklineItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QList<qreal> values() const { return values_; }
    void setValues(const QList<qreal>& values);
    // Where the point of record `i` is drawn, or none when the item was absent there.
    Q_INVOKABLE QPointF pointOf(int i) const;

signals:
    void appearanceChanged();

private:
    QList<qreal> values_;
    QColor color_;
    QColor markColor_;
    int mark_ = -1;
};

} // namespace tokiro::ui
