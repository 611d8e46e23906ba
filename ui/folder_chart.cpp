#include "ui/folder_chart.h"

#include "ui/settings.h"

namespace tokiro::ui {

namespace {

const QString key = QStringLiteral("folderChart");
const QString ringWord = QStringLiteral("ring"), tilesWord = QStringLiteral("tiles");

} // namespace

FolderChart::FolderChart(QObject* parent)
    : QObject(parent)
    , tiles_(kept()) {}

FolderChart* FolderChart::create(QQmlEngine*, QJSEngine*) {
    return new FolderChart;
}

bool FolderChart::kept() {
    return Settings().value(key, ringWord).toString() == tilesWord;
}

void FolderChart::keep(bool tiles) {
    // Failing to write is no reason to refuse the switch: the next start shows the ring.
    Settings().setValue(key, tiles ? tilesWord : ringWord);
}

void FolderChart::setTiles(bool tiles) {
    if (tiles == tiles_) return;
    tiles_ = tiles;
    keep(tiles);
    emit tilesChanged();
}

} // namespace tokiro::ui
