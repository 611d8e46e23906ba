#pragma once

#include "app/model.h"
#include "app/values.h"
#include "app/volume_watch.h"
#include "scan/mounts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tokiro::ui {

// One volume of the start screen, with the newest record of a place on it.
struct VolumeRow {
    Volume volume;
    std::optional<HistoryEntry> record;
};

// The volumes this machine may scan as the start screen lists them, following the mount table
// while the window is open and the model's records. A row scans its volume (a folder target at
// its mount point, through the model and so through the gate) or reopens its newest record.
class VolumeList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString scanTip READ scanTip CONSTANT)

public:
    enum Role {
        labelRole = Qt::UserRole + 1, // the file system's label, else its mount point
        mountPointRole,               // empty when the label is the mount point
        spaceTextRole,                // "空き 12.3 GB / 500 GB"
        fillRole,                     // used share of the volume, 0 to 1
        freeColorRole,                // as the header's figure: 0 red, 1 orange, 2 text
        hasRecordRole,
        recordLabelRole, // "12/20 15:30 の記録を開く", empty without a record
        recordTipRole,   // the record's time, place and size
        descriptionRole  // what a screen reader hears after the label
    };

    explicit VolumeList(QObject* parent = nullptr);
    // Watches the table at `mountInfo` with the labels in `byLabel` instead of this machine's.
    VolumeList(const std::string& mountInfo, const std::string& byLabel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Model* model() const { return model_; }
    void setModel(Model* model);
    int count() const { return static_cast<int>(rows_.size()); }
    static QString title();
    static QString scanTip();
    const std::vector<VolumeRow>& rows() const { return rows_; }

    // Scans the row's volume; nothing out of range.
    Q_INVOKABLE void scan(int row);
    // Opens the row's newest record; nothing without one.
    Q_INVOKABLE void openRecord(int row);
    // Reads the volumes' figures again (they change while no disk comes or goes).
    Q_INVOKABLE void refresh() { watch_->refresh(); }

    // The rows of `volumes` with, for each, the newest of `records` whose place lies on it (the
    // longest mount point holding the place wins); imports lie on no volume here.
    static std::vector<VolumeRow> rowsOf(const std::vector<Volume>& volumes,
                                         const std::vector<HistoryEntry>& records);
    // "空き 12.3 GB / 500 GB": the header's figures, put as the header puts sizes.
    static QString spaceText(const DiskSpace& space);

signals:
    void modelChanged();
    void countChanged();

private:
    void rebuild();

    QPointer<Model> model_;
    VolumeWatch* watch_;
    std::vector<VolumeRow> rows_;
};

} // namespace tokiro::ui
