#include "ui/theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <cmath>

namespace tokiro::ui {

namespace {
Theme::Appearance chosen = Theme::Appearance::system;
bool animating = true;

// The interface is Japanese: a CJK face first, of these the first installed.
constexpr const char* textFamilies[] = {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "TakaoPGothic"};

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* portalSettings = "org.freedesktop.portal.Settings";

// The value arrives as a variant, which older portals wrap in a second variant.
std::optional<uint> schemeOf(QVariant v) {
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    uint value = v.toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

bool darkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light. Without a
// preference the palette's window lightness decides.
bool isDark(std::optional<uint> scheme) {
    if (scheme && *scheme != 0) return *scheme == 1;
    return darkPalette(QGuiApplication::palette());
}

// Names hold emoji, which the text faces lack: the desktop's fallback would take the first face
// that has them, often a monochrome one, so the colour face comes first where it is installed.
void useEmojiFallback() {
    constexpr const char* emoji = "Noto Color Emoji";
    if (!QFontDatabase::hasFamily(emoji)) return;
    // Only real faces: a generic family such as the default "Sans Serif" would take the emoji
    // face for everything, digits and spaces too.
    for (const char* family : textFamilies)
        if (QFontDatabase::hasFamily(family) && !QFont::substitutes(family).contains(emoji))
            QFont::insertSubstitution(family, emoji);
}

// Message boxes and the folder chooser are widgets: without this they stay in the desktop's
// look whatever the window's is. Only a widget application has them.
void styleWidgets(bool dark) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(Theme::widgetPalette(dark), "QWidget");
}

// Nothing when no portal answers within a short time.
std::optional<uint> portalColorScheme() {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, "Read");
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return schemeOf(reply.arguments().first());
}
} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent) {
    useEmojiFallback();
    switch (chosen) {
    case Appearance::light:
        dark_ = false;
        break;
    case Appearance::dark:
        dark_ = true;
        break;
    case Appearance::system:
        dark_ = systemPrefersDark();
        if (auto bus = QDBusConnection::sessionBus(); bus.isConnected())
            bus.connect(portalService, portalPath, portalSettings, "SettingChanged", this,
                        SLOT(settingChanged(QString, QString, QDBusVariant)));
        break;
    }
    styleWidgets(dark_);
}

void Theme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return;
    const bool dark = isDark(schemeOf(value.variant()));
    if (dark == dark_) return;
    dark_ = dark;
    styleWidgets(dark_);
    emit changed();
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    return new Theme;
}

void Theme::setAppearance(Appearance appearance) {
    chosen = appearance;
}

void Theme::setAnimated(bool animated) {
    animating = animated;
}

bool Theme::animated() {
    return animating;
}

bool Theme::systemPrefersDark() {
    return isDark(portalColorScheme());
}

QPalette Theme::widgetPalette(bool dark) {
    // The widgets' palette is one for their class: the application's stays the desktop's.
    const QPalette desktop = QGuiApplication::palette();
    if (darkPalette(desktop) == dark) return desktop;
    if (!dark) {
        const QPalette standard =
            QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
        if (!darkPalette(standard)) return standard;
        return QPalette(QColor(236, 236, 238));
    }
    // The window's own dark colours: its background, its text, its accent.
    const QColor window(36, 37, 41), base(28, 28, 31), text(230, 230, 230), dim(128, 128, 130);
    QPalette p(QColor(52, 53, 58), window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(44, 45, 49));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(58, 59, 64));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(64, 156, 255));
    p.setColor(QPalette::Light, QColor(74, 75, 80));
    p.setColor(QPalette::Midlight, QColor(62, 63, 68));
    p.setColor(QPalette::Mid, QColor(44, 45, 49));
    p.setColor(QPalette::Dark, QColor(22, 22, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    return p;
}

QColor Theme::text() const {
    return dark_ ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 217);
}
QColor Theme::secondary() const {
    return dark_ ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}
QColor Theme::accent() const {
    return dark_ ? QColor(10, 132, 255) : QColor(0, 122, 255);
}
QColor Theme::window() const {
    return dark_ ? QColor(36, 37, 41) : QColor(236, 236, 238);
}
QColor Theme::red() const {
    return dark_ ? QColor(255, 69, 58) : QColor(255, 59, 48);
}
QColor Theme::orange() const {
    return dark_ ? QColor(255, 159, 10) : QColor(255, 149, 0);
}
QColor Theme::green() const {
    return dark_ ? QColor(48, 209, 88) : QColor(40, 167, 69);
}

QString Theme::fontFamily() const {
    // Without a CJK face the default font's fallback chain is all we have.
    for (const char* family : textFamilies)
        if (QFontDatabase::hasFamily(family)) return family;
    return QGuiApplication::font().family();
}

QColor Theme::alpha(const QColor& color, double opacity) const {
    QColor c = color;
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

} // namespace tokiro::ui

namespace tokiro::ui {

double Theme::springProgress(double t) {
    // Under-damped step response x(τ) = 1 − e^(−ζωτ)(cos ω_d τ + ζω/ω_d · sin ω_d τ), with ω from
    // the response time; scaled so the curve ends exactly at 1.
    constexpr double response = 0.3, zeta = 0.85, duration = 0.45;
    const double omega = 2 * M_PI / response;
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    auto x = [&](double tau) {
        return 1 -
               std::exp(-zeta * omega * tau) * (std::cos(wd * tau) + zeta * omega / wd * std::sin(wd * tau));
    };
    return x(t * duration) / x(duration);
}

QEasingCurve Theme::spring() {
    QEasingCurve curve;
    curve.setCustomType([](qreal t) { return Theme::springProgress(t); });
    return curve;
}

} // namespace tokiro::ui
