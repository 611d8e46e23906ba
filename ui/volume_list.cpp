/*
 * Lists the mounted volumes, each with its newest record, and passes a scan or a reopening on to
 * the model. A change in the watched volumes or in the model's history leads to rebuild(), which
 * joins both through rowsOf() and then edits rows_ step by step, so that views can follow. Rows
 * are told apart by mount point alone. data() reads the finished rows and works out each text on
 * request.
 */
#include "ui/volume_list.h"

#include "chart/segments.h"
#include "store/format.h"
#include "tree/paths.h"
#include "tree/target.h"
#include "words/format.h"
#include "words/wording.h"

#include <algorithm>

namespace tokiro::ui {

// The mount table of this process and the label links under /dev, both as Linux provides them.
VolumeList::VolumeList(QObject* parent)
    : VolumeList("/proc/self/mountinfo", "/dev/disk/by-label", parent) {}

VolumeList::VolumeList(const std::string& mountInfo, const std::string& byLabel, QObject* parent)
    : QAbstractListModel(parent)
    , watch_(new VolumeWatch(mountInfo, byLabel, this)) {
    // No rows are filled in here; they come with the first change or with setModel().
    connect(watch_, &VolumeWatch::changed, this, &VolumeList::rebuild);
}

void VolumeList::setModel(Model* model) {
    if (model_ == model) return;
    // Without this the old model's history would go on rebuilding the list.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) connect(model_, &Model::historyChanged, this, &VolumeList::rebuild);
    // The rows are renewed before modelChanged, so whoever hears it already sees the new model's
    // records. A null model leaves the volumes without records.
    rebuild();
    emit modelChanged();
}

QString VolumeList::title() {
    return toQString(Wording::volumesTitle);
}

QString VolumeList::scanTip() {
    return toQString(Wording::volumeScanTip);
}

QString VolumeList::spaceText(const DiskSpace& space) {
    return toQString(Wording::volumeFree) + QString::fromStdString(format(space.free)) +
           toQString(Wording::volumeFreeOf) + QString::fromStdString(format(space.total));
}

std::vector<VolumeRow> VolumeList::rowsOf(const std::vector<Volume>& volumes,
                                          const std::vector<HistoryEntry>& records) {
    std::vector<VolumeRow> rows;
    // Kept parallel to `rows`, so the index that Mounts::holding() returns fits both.
    std::vector<std::string> points;
    for (const auto& v : volumes) {
        rows.push_back(VolumeRow{v, std::nullopt});
        points.push_back(v.mountPoint);
    }
    for (const auto& entry : records) {
        // An import's place is another machine's.
        if (entry.kind == Records::importKind) continue;
        const auto on = Mounts::holding(points, entry.path);
        if (!on) continue;
        auto& record = rows[*on].record;
        // The records may come in any order. Of two with the same date the first one seen stays.
        if (!record || entry.date > record->date) record = entry;
    }
    return rows;
}

void VolumeList::rebuild() {
    auto rows = rowsOf(watch_->volumes(), model_ ? model_->historyEntries() : std::vector<HistoryEntry>{});
    auto point = [](const VolumeRow& r) -> const std::string& { return r.volume.mountPoint; };
    auto holds = [&](const std::vector<VolumeRow>& in, const std::string& p) {
        return std::any_of(in.begin(), in.end(), [&](const VolumeRow& r) { return point(r) == p; });
    };
    // Rows that stay keep their delegates, and so the focus and the current row: a disk that comes
    // or goes moves no one's place in the list.
    const int before = count();
    // Goes from the end, so that erasing a row does not shift those still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (holds(rows, point(rows_[static_cast<std::size_t>(i)]))) continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    // Rows are put in where they are missing: from A, C to A, B, C, the first step matches, B is
    // inserted at 1, and C then matches at 2.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < rows_.size() && point(rows_[i]) == point(rows[i])) continue;
        // The wanted row exists but not at this place: going from A, B to B, A, row 0 wants B,
        // which is already held. An insert would list it twice.
        if (holds(rows_, point(rows[i]))) {
            // The table put the same disks in another order: read afresh.
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            // Rows may have been removed or inserted before the reset, so the count is compared
            // with the one from the start.
            if (count() != before) emit countChanged();
            return;
        }
        const int at = static_cast<int>(i);
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + at, rows[i]);
        endInsertRows();
    }
    // The mount points now agree, but kept rows still hold old figures and records. The new rows
    // replace them, and dataChanged without roles makes views read every role again.
    rows_ = std::move(rows);
    if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1));
    if (count() != before) emit countChanged();
}

int VolumeList::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant VolumeList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const VolumeRow& row = rows_[static_cast<std::size_t>(index.row())];
    const Volume& v = row.volume;
    const QString when = row.record ? RecordTexts::when(row.record->date) : QString();
    switch (role) {
    case labelRole:
        return toQString(v.label.empty() ? v.mountPoint : v.label);
    case mountPointRole:
        return v.label.empty() ? QString() : toQString(v.mountPoint);
    case spaceTextRole:
        return spaceText(v.space);
    case fillRole:
        // A volume reporting a total of zero shows as empty instead of dividing by zero; 375 used
        // of 500 gives 0.75.
        return v.space.total > 0 ? static_cast<double>(v.space.used()) / static_cast<double>(v.space.total)
                                 : 0.0;
    case freeColorRole:
        return static_cast<int>(Charts::freeColor(v.space));
    case hasRecordRole:
        return row.record.has_value();
    case recordLabelRole:
        return row.record ? when + toQString(Wording::volumeOpenRecord) : QString();
    case recordTipRole:
        return row.record ? RecordTexts::line(*row.record) : QString();
    case descriptionRole: {
        QString text;
        // The mount point is added only beside a label; without one it is the label itself and
        // would be heard twice.
        if (!v.label.empty()) text = toQString(v.mountPoint) + toQString(Wording::volumeNameSeparator);
        text += spaceText(v.space);
        if (row.record)
            text += toQString(Wording::volumeNameSeparator) + when + toQString(Wording::volumeRecord);
        return text;
    }
    default:
        return {};
    }
}

// QML delegates bind to these names, so renaming one here breaks them without a compile error.
QHash<int, QByteArray> VolumeList::roleNames() const {
    return {{labelRole, "label"},
            {mountPointRole, "mountPoint"},
            {spaceTextRole, "spaceText"},
            {fillRole, "fill"},
            {freeColorRole, "freeColor"},
            {hasRecordRole, "hasRecord"},
            {recordLabelRole, "recordLabel"},
            {recordTipRole, "recordTip"},
            {descriptionRole, "description"}};
}

void VolumeList::scan(int row) {
    // The row comes from QML and the model can be null, so both are checked before rows_ is
    // indexed.
    if (!model_ || row < 0 || row >= count()) return;
    const std::string& point = rows_[static_cast<std::size_t>(row)].volume.mountPoint;
    // The volume the whole-disk target walks is that place, under its name and with its records.
    model_->start(point == Paths::wholeDiskPath() ? Target::wholeDisk() : Target::folder(point));
}

void VolumeList::openRecord(int row) {
    if (!model_ || row < 0 || row >= count()) return;
    if (const auto& record = rows_[static_cast<std::size_t>(row)].record) model_->open(*record);
}

} // namespace tokiro::ui
