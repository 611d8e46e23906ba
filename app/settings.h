#pragma once

#include "scan/exclusions.h"

#include <QObject>
#include <QString>
#include <string>
#include <vector>

namespace tokiro {

// What the user set for the scans to come, kept between runs: the patterns of names and paths
// a scan leaves out, one a line in `$XDG_CONFIG_HOME/ときろ/exclude` (~/.config/ときろ/exclude),
// the form `tokiro --exclude-from` and ncdu's --exclude-from read. A file that is missing holds
// none; one that cannot be read is left as it is (nothing is written over it) and holds none
// for this run. Main thread only.
class Settings : public QObject {
    Q_OBJECT

public:
    explicit Settings(QString file = defaultFile(), QObject* parent = nullptr);

    // The file under the configuration folder the base-directory convention names.
    static QString defaultFile();
    const QString& file() const { return file_; }

    const std::vector<std::string>& exclusions() const { return exclusions_; }
    Scanner::Exclusions exclude() const { return Scanner::Exclusions(exclusions_); }

    // `pattern` without the spaces around it becomes the last one; one already there, an empty
    // one, or one with a line break (a line holds one) changes nothing. Empty when done or when
    // nothing was to be done, else why the file could not be written (then nothing changed).
    QString addExclusion(const QString& pattern);
    // The pattern at `index` goes; the same answer.
    QString removeExclusion(int index);

signals:
    void exclusionsChanged();

private:
    QString write(const std::vector<std::string>& patterns);

    QString file_;
    std::vector<std::string> exclusions_;
    int readError_ = 0; // why the file could not be read, when it exists
};

} // namespace tokiro
