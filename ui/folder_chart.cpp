#include "ui/folder_chart.h"

#include "ui/settings.h"

#include <QJsonObject>

namespace tokiro::ui {

namespace {

QString chosenFile;
bool startTiles = false;

const QLatin1String key("folderChart");
const QLatin1String ringWord("ring"), tilesWord("tiles");

} // namespace

FolderChart::FolderChart(QObject* parent)
    : QObject(parent)
    , tiles_(chosenFile.isEmpty() ? startTiles : read(chosenFile))
    , file_(chosenFile) {}

FolderChart* FolderChart::create(QQmlEngine*, QJSEngine*) {
    return new FolderChart;
}

void FolderChart::setFile(const QString& path) {
    chosenFile = path;
}

void FolderChart::setStartTiles(bool tiles) {
    startTiles = tiles;
}

QString FolderChart::defaultFile() {
    return ConfigFile::path(QStringLiteral("view.json"));
}

bool FolderChart::read(const QString& path) {
    // A choice is a few dozen bytes; anything much larger is not ours.
    const auto object = ConfigFile::read(path, 4096);
    return object && object->value(key).toString() == tilesWord;
}

bool FolderChart::write(const QString& path, bool tiles) {
    // Whatever else the file holds stays; a damaged file is replaced.
    QJsonObject object = ConfigFile::read(path).value_or(QJsonObject());
    object.insert(key, tiles ? tilesWord : ringWord);
    return ConfigFile::write(path, object);
}

void FolderChart::setTiles(bool tiles) {
    if (tiles == tiles_) return;
    tiles_ = tiles;
    // Failing to remember is no reason to refuse the switch: the next start shows the ring.
    if (!file_.isEmpty()) write(file_, tiles_);
    emit tilesChanged();
}

} // namespace tokiro::ui
