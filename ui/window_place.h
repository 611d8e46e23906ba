#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// Where the window opens and what it remembers of the last one, in logical pixels.
namespace tokiro::ui::WindowPlace {

inline constexpr QSize preferred{1120, 780};
// The window's own minimum; Main.qml holds the same.
inline constexpr QSize minimum{860, 640};

// The window's geometry on the screens' available areas (the primary first): the remembered
// one pulled inside the screen it was on, else the preferred size or the largest that fits,
// centred on the primary. Never below `minimum`, even on a screen smaller than that. The
// geometry is the window's inside; `frame` is what the desktop draws around it.
QRect opening(const QList<QRect>& available, std::optional<QRect> remembered, QMargins frame = {},
              QSize minimum = WindowPlace::minimum);

// What a desktop's frame takes before the window is shown and its own is known: a title bar.
inline constexpr QMargins usualFrame{0, 32, 0, 0};

// `$XDG_CONFIG_HOME/ときろ/window.json`, by default under `~/.config`.
QString file();
// The remembered geometry; none when the file is missing or cannot be understood.
std::optional<QRect> read(const QString& path);
// Replaces the file whole, so a crash leaves the old one or the new one; false on failure.
bool write(const QString& path, const QRect& geometry);

} // namespace tokiro::ui::WindowPlace
