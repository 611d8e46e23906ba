#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tokiro::ui {

// How the folder tab shows its folder, the ring or the tiles: the user's choice, kept among the
// window's settings (so across starts where the application names their file; for the run
// only in tests and the snapshot). Every view binds to this one property, so the switch and
// the charts agree at once. A view setting, so it lives with the views, not in the model.
class FolderChart : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool tiles READ tiles WRITE setTiles NOTIFY tilesChanged)

public:
    explicit FolderChart(QObject* parent = nullptr);
    static FolderChart* create(QQmlEngine*, QJSEngine*);

    // The kept choice: the tiles only where the settings say so, the ring for anything else.
    static bool kept();
    // Keeps a choice for the charts made from now on (the snapshot's --tiles).
    static void keep(bool tiles);

    bool tiles() const { return tiles_; }
    void setTiles(bool tiles);

signals:
    void tilesChanged();

private:
    bool tiles_;
};

} // namespace tokiro::ui
