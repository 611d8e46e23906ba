#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tokiro::ui {

// How the folder tab shows its folder, the ring or the tiles: the user's choice, remembered
// across starts in a small file of the configuration folder when the application names one
// (the window does; tests and the snapshot keep it for the run). A view setting, so it lives
// with the views, not in the model.
class FolderChart : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool tiles READ tiles WRITE setTiles NOTIFY tilesChanged)

public:
    explicit FolderChart(QObject* parent = nullptr);

    // The engine's instance starts from the file set below, else from the start choice.
    static FolderChart* create(QQmlEngine*, QJSEngine*);
    // Both before the engine makes the singleton. An empty path keeps the choice in memory.
    static void setFile(const QString& path);
    static void setStartTiles(bool tiles);

    // `$XDG_CONFIG_HOME/ときろ/view.json`.
    static QString defaultFile();
    // The choice kept in `path`: the ring (false) when the file is missing or damaged.
    static bool read(const QString& path);
    // Keeps the file's other keys; false when it cannot be written.
    static bool write(const QString& path, bool tiles);

    bool tiles() const { return tiles_; }
    void setTiles(bool tiles);

signals:
    void tilesChanged();

private:
    bool tiles_ = false;
    QString file_;
};

} // namespace tokiro::ui
