#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// The background of a card, drawn in C++ so the window and the off-screen snapshot look the
// same (graphical effects draw nothing on the software renderer): a blurred drop shadow, the
// fill, a highlight edge with a vertical gradient and an outer hairline. The item is larger
// than the card by `margin` on every side so the shadow has room.
class CardItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER radius_ NOTIFY changed)
    Q_PROPERTY(double margin MEMBER margin_ NOTIFY changed)
    Q_PROPERTY(bool dark MEMBER dark_ NOTIFY changed)

public:
    explicit CardItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double radius_ = 18;
    double margin_ = 32;
    bool dark_ = true;
    QImage shadow_;
    QString shadowKey_;
};

// A soft drop shadow of a rounded rectangle (the tab knob, popups).
class ShadowItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER radius_ NOTIFY changed)
    Q_PROPERTY(double blur MEMBER blur_ NOTIFY changed)
    Q_PROPERTY(double offsetY MEMBER offsetY_ NOTIFY changed)
    Q_PROPERTY(double opacityFactor MEMBER opacityFactor_ NOTIFY changed)
    Q_PROPERTY(double margin MEMBER margin_ NOTIFY changed)

public:
    explicit ShadowItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    double radius_ = 10;
    double blur_ = 8;
    double offsetY_ = 3;
    double opacityFactor_ = 0.25;
    double margin_ = 16;
};

// A rounded rectangle's shadow at the painter's device scale: black at `opacity`, blurred by
// `blur` (the toolkit's blur radius, about twice the standard deviation), into an image the
// size of `area`.
QImage roundedShadow(QSizeF area, QRectF rect, double radius, double blur, double opacity, double scale);

} // namespace tokiro::ui
