#include "ui/shell.h"

#include "app/model.h"
#include "app/revealer.h"
#include "app/trasher.h"
#include "icon/app_icon.h"
#include "scan/scanner.h"
#include "tree/paths.h"
#include "tree/summary.h"
#include "ui/dialogs.h"
#include "ui/folder_chart.h"
#include "ui/icons.h"
#include "ui/refused_entry.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/window_place.h"
#include "words/wording.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSaveFile>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The one import of the static QML module: every window, the tests' included, is loaded here.
Q_IMPORT_QML_PLUGIN(TokiroPlugin)

namespace tokiro::ui {

namespace {

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Qt's own dialog buttons in Japanese, and a Japanese face for every text Qt draws itself.
void setUpLocale(QApplication& app, std::vector<std::unique_ptr<QTranslator>>& translators) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ja", "qtdeclarative_ja"}) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(QString::fromLatin1(name), dir)) {
            app.installTranslator(t.get());
            translators.push_back(std::move(t));
        }
    }
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans JP"}) {
        if (QFontDatabase::hasFamily(family)) {
            QFont font(family);
            font.setPixelSize(13);
            app.setFont(font);
            break;
        }
    }
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(AppIcon::image(size)));
    return icon;
}

// Everything a window needs, built in dependency order and torn down in reverse.
struct Window {
    MessageBoxConfirmation confirmation;
    FolderDialogChooser chooser;
    // Without a file manager on the bus, open the folder with whatever the desktop uses.
    FileManagerRevealer revealer{
        [](const QString& folderUri) { return QDesktopServices::openUrl(QUrl(folderUri)); }};
    SystemTrasher trasher;
    SystemDesktop desktop;
    Model model;
    QQmlApplicationEngine engine;

    explicit Window(Store store)
        : model(Services{std::move(store), confirmation, chooser, revealer, trasher, desktop}) {}

    QQuickWindow* load(std::optional<QRect> geometry = {}) { return loadMainWindow(engine, model, geometry); }
};

} // namespace

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, Model& model, std::optional<QRect> geometry) {
    installRefusedEntryAccess();
    engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QVariantMap initial{{QStringLiteral("model"), QVariant::fromValue(&model)}};
    // Given before the window is made, so it first shows where it belongs.
    if (geometry) {
        initial.insert(QStringLiteral("x"), geometry->x());
        initial.insert(QStringLiteral("y"), geometry->y());
        initial.insert(QStringLiteral("width"), geometry->width());
        initial.insert(QStringLiteral("height"), geometry->height());
    }
    engine.setInitialProperties(initial);
    engine.load(QUrl(QStringLiteral("qrc:/Tokiro/qml/Main.qml")));
    return engine.rootObjects().isEmpty() ? nullptr
                                          : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

QRect openingGeometry(const QString& file) {
    QList<QRect> available;
    if (QScreen* primary = QGuiApplication::primaryScreen()) available.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) available.append(screen->availableGeometry());
    return WindowPlace::opening(available, WindowPlace::read(file), WindowPlace::usualFrame);
}

int runApplication(int argc, char** argv, const char* importPath, const char* scanFolder) {
    if (!hasDisplay()) {
        std::fputs((std::string(Wording::noDisplay) + "\n").c_str(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tokiro"));
    QApplication::setApplicationDisplayName(toQString(Wording::appName));
    QGuiApplication::setDesktopFileName(QStringLiteral("tokiro"));
    QApplication::setWindowIcon(appIcon());
    std::vector<std::unique_ptr<QTranslator>> translators;
    setUpLocale(app, translators);
    Theme::setAppearance(Theme::Appearance::system);

    Settings::useFile(Settings::defaultFile());
    Window window{Store()};
    window.model.init(true);
    // The export asked for takes the place of the newest record; the records still list.
    if (importPath) window.model.importFile(std::string(importPath));
    if (scanFolder) window.model.start(Target::folder(scanFolder));
    const QString placeFile = WindowPlace::file();
    QQuickWindow* w = window.load(openingGeometry(placeFile));
    if (!w) return 1;
    const int status = app.exec();
    // A maximised or full-screen window says nothing of the size to come back to.
    if (w->windowStates() == Qt::WindowNoState) WindowPlace::write(placeFile, w->geometry());
    // The teardown would join the global pool, and with it a walk stuck in a system call on a
    // stalled mount. Stop the scan and let the store queue finish a save it may be writing; if
    // jobs still run after a moment, they only read, so end the process without the teardown.
    window.model.cancel()->cancel();
    window.model.storeQueue().waitForDone();
    constexpr int graceMs = 1000;
    if (!QThreadPool::globalInstance()->waitForDone(graceMs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

int writeSnapshot(int argc, char** argv, const std::string& folder, const std::string& png, int tab,
                  bool light, bool tiles) {
    // Works in CI and over ssh: draw off-screen when there is nowhere to show a window.
    if (!hasDisplay()) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QTranslator>> translators;
    setUpLocale(app, translators);
    Theme::setAppearance(light ? Theme::Appearance::light : Theme::Appearance::system);
    Theme::setAnimated(false);
    // The picture shows what was asked for, not what the user last chose in the window: the
    // settings stay in memory.
    Settings::useFile({});
    FolderChart::keep(tiles);

    // Nothing is read from or written to the user's records.
    Window window{Store(Paths::temporaryDirectory() + "tokiro-snapshot-unused")};
    window.model.init(false);
    CancelFlag flag;
    auto result = Scanner::scan(folder, flag);
    if (!result) return 1;
    Summary summary(*result->root);
    // The picture names the place it shows, as a folder scan would.
    window.model.setTarget(Target::folder(folder));
    window.model.apply(std::move(*result), std::move(summary));
    window.model.setTab(tab);

    QQuickWindow* w = window.load();
    if (!w) return 1;
    w->setPosition(-4000, -4000);
    // Nothing animates, so the first frame drawn is the whole picture; the timer only guards
    // against a platform that never reports one.
    QObject::connect(w, &QQuickWindow::frameSwapped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(10'000, &app, &QCoreApplication::quit);
    w->show();
    app.exec();

    const QImage image = w->grabWindow();
    if (image.isNull()) return 1;
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(png)));
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG")) file.commit();
    return 0;
}

} // namespace tokiro::ui
