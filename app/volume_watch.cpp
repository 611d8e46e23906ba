/*
 * Keeps a list of volumes current: refresh() hands a read to a pool thread, and its result returns
 * through the outbox to take(), which stores it and signals only a difference. Requests made
 * during a read collapse into one more.
 */
#include "app/volume_watch.h"

#include "app/handover.h"

#include <QThreadPool>
#include <fcntl.h>
#include <unistd.h>

namespace tokiro {

VolumeWatch::VolumeWatch(std::string mountInfo, std::string byLabel, QObject* parent)
    : QObject(parent)
    , mountInfo_(std::move(mountInfo))
    , byLabel_(std::move(byLabel)) {
    // Kept open only to be told of changes; each read opens the table afresh.
    fd_ = ::open(mountInfo_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, &VolumeWatch::refresh);
    }
    refresh();
}

VolumeWatch::~VolumeWatch() {
    outbox_->close();
    // Deleted by hand because QObject would delete this child only after the descriptor it watches
    // was closed.
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void VolumeWatch::refresh() {
    if (reading_) {
        again_ = true;
        return;
    }
    reading_ = true;
    launch(*QThreadPool::globalInstance(),
           [this, outbox = outbox_, mountInfo = mountInfo_, byLabel = byLabel_] {
               auto volumes = Mounts::read(mountInfo, byLabel);
               outbox->post([this, volumes = std::move(volumes)]() mutable { take(std::move(volumes)); });
           });
}

void VolumeWatch::take(std::vector<Volume> volumes) {
    // Cleared first, otherwise the refresh() below would only set again_ and start nothing.
    reading_ = false;
    if (volumes != volumes_) {
        volumes_ = std::move(volumes);
        emit changed();
    }
    if (again_) {
        again_ = false;
        refresh();
    }
}

} // namespace tokiro
