#include "ui/difference_view.h"

#include "scan/paths.h"
#include "scan/wording.h"

namespace tokiro::ui {

namespace Differences {

std::vector<HistoryEntry> candidates(const std::vector<HistoryEntry>& history, const HistoryEntry& current) {
    std::vector<HistoryEntry> out;
    for (const auto& e : history)
        if (e.path == current.path && e.date < current.date) out.push_back(e);
    return out;
}

QString emptyText(const QString& diffNote) {
    return diffNote.contains(QStringLiteral("合計")) ? QStringLiteral("10MB以上の変化はなかった") : QString();
}

QString name(const Change& change) {
    // The home folder is "ホーム" wherever the window names it, also as a change of its own.
    const std::string shown = Paths::display(change.path);
    if (shown == Wording::home) return QString::fromUtf8(shown);
    return QString::fromUtf8(Paths::lastPathComponent(change.path));
}

QString folder(const Change& change) {
    if (Paths::display(change.path) == Wording::home) return {};
    const auto slash = change.path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // The root's own folder is "/", not the empty text.
    const std::string parent = slash == 0 ? std::string("/") : change.path.substr(0, slash);
    return QString::fromUtf8(Paths::display(parent));
}

} // namespace Differences

DifferenceView::DifferenceView(QObject* parent)
    : QObject(parent)
    , changes_(new ChangeList(this)) {}

void DifferenceView::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &Model::historyChanged, this, &DifferenceView::changed);
        connect(model_, &Model::currentEntryChanged, this, &DifferenceView::changed);
        connect(model_, &Model::diffNoteChanged, this, &DifferenceView::changed);
        connect(model_, &Model::changesChanged, this, &DifferenceView::refreshChanges);
    }
    emit modelChanged();
    refreshChanges();
    emit changed();
}

void DifferenceView::refreshChanges() {
    changes_->set(model_ ? model_->changes() : QList<ChangeValue>{});
}

QList<EntryRef> DifferenceView::candidates() const {
    QList<EntryRef> out;
    if (!model_ || !model_->current()) return out;
    for (auto& e : Differences::candidates(model_->historyEntries(), *model_->current()))
        out.append(EntryRef(e));
    return out;
}

bool DifferenceView::showMenu() const {
    if (!model_ || !model_->current()) return false;
    // Only worth a menu when there is a choice besides the automatic one.
    return Differences::candidates(model_->historyEntries(), *model_->current()).size() >= 2;
}

QString DifferenceView::emptyText() const {
    return model_ ? Differences::emptyText(model_->diffNote()) : QString();
}

} // namespace tokiro::ui
