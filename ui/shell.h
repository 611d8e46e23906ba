#pragma once

#include <QRect>
#include <optional>
#include <string>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tokiro {
class Model;
}

namespace tokiro::ui {

// Loads the main window over `model` into `engine` (our symbols, our QML module), at
// `geometry` when given, else at the window's own size; null when the QML cannot be loaded.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, Model& model, std::optional<QRect> geometry = {});

// Where the application's window opens: on the screens as they are now, from the geometry
// remembered in `file` when it can be read.
QRect openingGeometry(const QString& file);

// The window application; returns the exit status. With no display it says so and fails.
// `importPath`: an ncdu or gdu export to show instead of the newest record; `scanFolder`: a
// folder to scan instead.
int runApplication(int argc, char** argv, const char* importPath = nullptr, const char* scanFolder = nullptr);

// Scans `folder`, shows the result in the real window off-screen and writes its picture to
// `png` (tab 0 categories, 1 folders; `light` forces the light look; `tiles` shows the folder
// tab's tiles instead of its ring). 1 when the folder cannot be scanned or nothing could be
// drawn, else 0.
int writeSnapshot(int argc, char** argv, const std::string& folder, const std::string& png, int tab,
                  bool light, bool tiles = false);

} // namespace tokiro::ui
