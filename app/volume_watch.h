#pragma once

#include "app/records.h"
#include "scan/mounts.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>
#include <vector>

namespace tokiro {

// The volumes this machine may scan, read again whenever the kernel's mount table changes: the
// table wakes its readers with POLLPRI, so nothing runs while no disk comes or goes. The table and
// the volumes' figures are read on the shared pool (a hung network mount holds that read, never
// the window), one read at a time; a change meanwhile reads once more afterwards. Main thread.
class VolumeWatch : public QObject {
    Q_OBJECT

public:
    explicit VolumeWatch(std::string mountInfo = "/proc/self/mountinfo",
                         std::string byLabel = "/dev/disk/by-label", QObject* parent = nullptr);
    ~VolumeWatch() override;

    // Empty until the first read is back.
    const std::vector<Volume>& volumes() const { return volumes_; }
    // Reads again (the figures change without the table changing); `changed` follows if they
    // differ from those shown.
    void refresh();

signals:
    void changed();

private:
    void take(std::vector<Volume> volumes);

    std::string mountInfo_;
    std::string byLabel_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>(this);
    std::vector<Volume> volumes_;
    bool reading_ = false;
    bool again_ = false;
};

} // namespace tokiro
