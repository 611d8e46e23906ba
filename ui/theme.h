#pragma once

#include <QColor>
#include <QDBusVariant>
#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QPalette;

namespace tokiro::ui {

// The light or dark look of the window and the few named colours the views share. Dark comes
// from the desktop portal's colour scheme, else from the palette's window lightness, and
// follows the portal when the desktop switches; the application can force light (the
// snapshot's --light) before the first view is built.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // A damped spring (response 0.3 s, damping fraction 0.85) as an easing curve over 450 ms.
    Q_PROPERTY(QEasingCurve spring READ spring CONSTANT)
    // Whether changes animate; a picture drawn once (the snapshot) shows each at its end at once.
    Q_PROPERTY(bool animated READ animated CONSTANT)

public:
    enum class Appearance { system, light, dark };

    explicit Theme(QObject* parent = nullptr);

    // The engine's instance reads the appearance the application chose (see setAppearance).
    static Theme* create(QQmlEngine*, QJSEngine*);
    // Must be called before the engine creates the singleton; `system` asks the desktop.
    static void setAppearance(Appearance appearance);
    // Also before the singleton is made.
    static void setAnimated(bool animated);
    static bool animated();

    // What the desktop says: the portal's "color-scheme" (1 dark, 2 light), else the palette.
    static bool systemPrefersDark();
    // The palette of Qt's own widgets (the confirmations, the folder chooser) in one look: the
    // desktop's when it has that look, else ours. A theme sets it for all widgets when it is
    // made and whenever its look changes.
    static QPalette widgetPalette(bool dark);

    bool dark() const { return dark_; }
    QColor text() const;
    QColor secondary() const;
    QColor accent() const;
    QColor window() const;
    QColor red() const;
    QColor orange() const;
    QColor green() const;
    QColor grey() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
    QString fontFamily() const;
    static QEasingCurve spring();
    // The spring's progress at `t` (0…1 of the animation's duration).
    static double springProgress(double t);

    // `color` with its alpha multiplied by `opacity`.
    Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;

signals:
    void changed();

private slots:
    // The portal's notice of a changed setting: a new colour scheme restyles the window.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool dark_;
};

} // namespace tokiro::ui
