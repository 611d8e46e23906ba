/*
 * Keeps one list of exclusion patterns in memory in step with the file that holds them. The
 * constructor reads the file once; adding and removing each build a changed copy of the list and
 * hand it to `write`, which takes the copy over only after the file is committed. A failure on the
 * way thus leaves the list as it was. A read error noted at construction makes each later write
 * fail with that same error.
 */
#include "app/settings.h"

#include "app/values.h"
#include "tree/paths.h"
#include "words/failure.h"
#include "words/wording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tokiro {

Settings::Settings(QString file, QObject* parent)
    : QObject(parent)
    , file_(std::move(file)) {
    // A missing file (ENOENT) leaves `readError_` at 0, so the first pattern added can create it.
    int error = 0;
    if (auto read = Scanner::readPatterns(QFile::encodeName(file_).toStdString(), error))
        exclusions_ = Scanner::Exclusions(std::move(*read)).patterns();
    else if (error != ENOENT)
        readError_ = error;
}

QString Settings::defaultFile() {
    const QString name = toQString(Wording::appName);
    // Relative values are to be ignored, as the base-directory convention says.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return QFile::decodeName(config) + u'/' + name + QStringLiteral("/exclude");
    return QFile::decodeName(QByteArray::fromStdString(Paths::homeDirectory())) +
           QStringLiteral("/.config/") + name + QStringLiteral("/exclude");
}

QString Settings::addExclusion(const QString& pattern) {
    const std::string p = pattern.trimmed().toStdString();
    // Trimming came first, so " *.o " is found to be a duplicate of "*.o", and only a line break
    // inside the pattern is refused.
    if (p.empty() || p.find_first_of("\r\n") != std::string::npos ||
        std::find(exclusions_.begin(), exclusions_.end(), p) != exclusions_.end())
        return {};
    auto next = exclusions_;
    next.push_back(p);
    return write(next);
}

QString Settings::removeExclusion(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= exclusions_.size()) return {};
    auto next = exclusions_;
    next.erase(next.begin() + index);
    return write(next);
}

QString Settings::write(const std::vector<std::string>& patterns) {
    auto failed = [](int error) {
        return toQString(Wording::cannotSaveSettings) + toQString(failureText(error));
    };
    // What could not be read may hold the user's patterns: it is not replaced by a guess.
    if (readError_) return failed(readError_);
    if (!QDir().mkpath(QFileInfo(file_).absolutePath())) return failed(errno ? errno : EACCES);
    // QSaveFile writes to a temporary file and replaces the real one in `commit`; returning
    // earlier discards the temporary and keeps the old contents.
    QSaveFile out(file_);
    const std::string text = Scanner::patternsText(patterns);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !out.commit())
        return failed(out.error() == QFileDevice::PermissionsError ? EACCES : EIO);
    // Set before the signal, so that slots reading `exclusions()` get the new list.
    exclusions_ = patterns;
    emit exclusionsChanged();
    return {};
}

} // namespace tokiro
