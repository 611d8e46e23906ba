#pragma once

#include "app/services.h"

#include <QString>
#include <functional>

namespace tokiro {

// "file://" and the path's bytes percent-encoded ("/" kept), so names that are not UTF-8 survive.
QString fileUri(const std::string& path);

// Asks the desktop's file manager (org.freedesktop.FileManager1.ShowItems on the session bus)
// to show the item selected. When no file manager answers, `openFolder` is called with the URI
// of the item's parent folder; by default that runs xdg-open with the URI as its one argument.
// A path holding a NUL byte is refused: nothing is asked, and the answer is false.
class FileManagerRevealer final : public Revealer {
public:
    using OpenFolder = std::function<bool(const QString& folderUri)>;

    explicit FileManagerRevealer(OpenFolder openFolder = {}, int timeoutMs = 3000);
    bool reveal(const std::string& path) override;

private:
    OpenFolder openFolder_;
    int timeoutMs_;
};

} // namespace tokiro
