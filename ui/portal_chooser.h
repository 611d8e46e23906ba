#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace tokiro::ui::Portal {

// What the chooser is asked: a folder or an existing file, under `title` with the accept
// button reading `acceptLabel`, opening at `folder` (file-system bytes); `filters` are pairs of
// a name and a glob ("*.json").
struct Request {
    QString title;
    QString acceptLabel;
    bool directory = false;
    std::string folder;
    QList<QPair<QString, QString>> filters;
};

// The desktop's own chooser through the XDG portal (org.freedesktop.portal.FileChooser on the
// session bus). None when no portal with a chooser answers, or it cannot choose folders when
// a folder is asked; then the caller shows Qt's. Otherwise the choice: a path in file-system
// bytes, or an empty one when the user cancelled. Waits in a local event loop until the
// portal answers.
std::optional<std::optional<std::string>> choose(const Request& request);

} // namespace tokiro::ui::Portal
