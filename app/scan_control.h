#pragma once

#include "app/disk_gate.h"
#include "app/record_control.h"
#include "app/records.h"
#include "app/screen.h"
#include "app/settings.h"
#include "tree/target.h"

#include <QObject>
#include <string>
#include <vector>

namespace tokiro {

// The walks of the window: a scan of a place with its progress, an import of another machine's
// export, and the walk of one folder again, each on the shared pool; what they bring goes on the
// screen (Screen) and into the records (RecordControl). A new scan or open cancels the job
// underway through the jobs' cancel flag. Main thread only.
class ScanControl : public QObject {
    Q_OBJECT

public:
    // `settings`: what a scan leaves out, read when it starts.
    ScanControl(RecordJobs& jobs, Screen& screen, RecordControl& records, DiskGate& gate,
                const Settings& settings, QObject* parent = nullptr);

    bool scanning() const { return scanning_; }
    std::int64_t scannedCount() const { return scannedCount_; }
    std::int64_t scannedBytes() const { return scannedBytes_; }
    const std::string& scannedPath() const { return scannedPath_; }
    // How many folder walks are underway.
    int rescanning() const { return rescanning_; }

    void reset();
    // Walks `target` in the background; refused (the message) for a place the gate will not walk.
    // `within`: the names from the root down to a folder to show again once the walk is done,
    // when it is still there (a walk of the place shown, again); else the root is shown.
    void start(const Target& target, std::vector<std::string> within = {});
    void stop();
    // Reads an ncdu or gdu export. Only an export read whole replaces the tree on screen and is
    // kept as a record; otherwise the message says why and nothing changes.
    void importFile(const std::string& path);
    // Walks `folder` of the tree on screen again alone, leaving out what the walk of the tree
    // did, and puts the walk in place of its subtree. The tree is then not saved: a record stands for one
    // walk at one time.
    void rescanFolder(Node* folder);
    void setScanning(bool value);

signals:
    void scanningChanged();
    void scannedCountChanged();
    void scannedBytesChanged();
    void scannedPathChanged();
    void rescanningChanged();

private:
    void setScanned(std::int64_t count, std::int64_t bytes, const std::string& path);

    RecordJobs& jobs_;
    Screen& screen_;
    RecordControl& records_;
    DiskGate& gate_;
    const Settings& settings_;

    bool scanning_ = false;
    std::int64_t scannedCount_ = 0;
    std::int64_t scannedBytes_ = 0;
    std::string scannedPath_;
    int rescanning_ = 0;
};

} // namespace tokiro
