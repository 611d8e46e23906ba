#include "ui/theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace tokiro::ui {

namespace {
Theme::Appearance chosen = Theme::Appearance::system;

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

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light. Without a
// preference the palette's window lightness decides.
bool isDark(std::optional<uint> scheme) {
    if (scheme && *scheme != 0) return *scheme == 1;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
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
}

void Theme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return;
    const bool dark = isDark(schemeOf(value.variant()));
    if (dark == dark_) return;
    dark_ = dark;
    emit changed();
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    return new Theme;
}

void Theme::setAppearance(Appearance appearance) {
    chosen = appearance;
}

bool Theme::systemPrefersDark() {
    return isDark(portalColorScheme());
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
    // The interface is Japanese: prefer a CJK face; without one the default font's fallback
    // chain is all we have.
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "TakaoPGothic"})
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
