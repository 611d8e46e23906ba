#include "app/file_actions.h"

#include "guard/guard.h"
#include "scan/format.h"
#include "scan/paths.h"
#include "scan/wording.h"
#include "store/format.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace tokiro {

namespace {

// Kinds of file the desktop opens by running what they hold.
bool isLauncher(std::string_view name) {
    static constexpr std::string_view kinds[] = {"desktop", "exe", "msi", "bat",      "cmd",       "com",
                                                 "scr",     "jar", "run", "appimage", "flatpakref"};
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    std::string ext(name.substr(dot + 1));
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    for (auto kind : kinds)
        if (ext == kind) return true;
    return false;
}

bool runsCode(const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || isLauncher(name);
}

} // namespace

// A record keeps U+FFFD for each byte of a name that was not UTF-8, and a name that could not
// be a file name as `invalidName`: such a path names some other item on disk, or none.
bool FileActions::mended(const std::string& path) {
    if (path.find("\xEF\xBF\xBD") != std::string::npos) return true;
    const std::string_view invalid = Records::invalidName;
    for (std::size_t at = path.find(invalid); at != std::string::npos; at = path.find(invalid, at + 1)) {
        const std::size_t end = at + invalid.size();
        if ((at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/')) return true;
    }
    return false;
}

namespace {

// Whether the item at `path` is still the one a node stands for: the entry itself (a link stays
// a link), of the same kind, and a file of the same allocated size. Scanned nodes always match.
enum class OnDisk { same, changed, gone };

OnDisk compare(const std::string& path, bool isDirectory, std::int64_t size) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? OnDisk::gone : OnDisk::changed;
    if (S_ISDIR(st.st_mode) != isDirectory) return OnDisk::changed;
    if (isDirectory) return OnDisk::same;
    const bool same = size >= 0 && size % 512 == 0 && static_cast<std::int64_t>(st.st_blocks) == size / 512;
    return same ? OnDisk::same : OnDisk::changed;
}

std::string refusal(std::string_view text) {
    return std::string(text);
}

} // namespace

Alert FileActions::trashAlert(const std::string& path, std::int64_t size) {
    return Alert{std::string(Wording::trashQuestionOpen) + Paths::lastPathComponent(path) +
                     std::string(Wording::trashQuestionClose),
                 Paths::display(path) + "\n" + tokiro::format(size) + std::string(Wording::trashNote),
                 std::string(Wording::cancelLabel), std::string(Wording::trashLabel)};
}

FileActions::TrashOutcome FileActions::trash(const std::string& path, std::int64_t size, bool isDirectory,
                                             bool storedNames) {
    // No real name holds a NUL, and every call below would read the path only up to it.
    if (Paths::hasNul(path)) return {false, refusal(Wording::guardRefuses)};
    const std::string home = Paths::homeDirectory();
    if (!Guard::canTrashResolved(path, home)) return {false, refusal(Wording::guardRefuses)};
    if (storedNames && mended(path)) return {false, refusal(Wording::mendedName)};
    if (!confirmation_.confirm(trashAlert(path, size))) return {};
    // The answer may have taken long: the place may have changed on disk meanwhile.
    if (!Guard::canTrashResolved(path, home)) return {false, refusal(Wording::guardRefuses)};
    switch (compare(path, isDirectory, size)) {
    case OnDisk::same:
        break;
    case OnDisk::gone:
        return {false,
                std::string(Wording::alreadyGone) + Paths::display(path) +
                    std::string(Wording::alreadyGoneNote),
                true};
    case OnDisk::changed:
        return {false, refusal(Wording::notTheShownItem)};
    }
    if (auto error = trasher_.moveToTrash(path)) return {false, std::string(Wording::cannotTrash) + *error};
    return {true, std::string(Wording::trashed) + Paths::display(path) + "（" + tokiro::format(size) + "）"};
}

std::optional<std::string_view> FileActions::reveal(const std::string& path, bool storedNames) {
    if (Paths::hasNul(path) || (storedNames && mended(path))) return Wording::mendedName;
    // Nothing on screen would tell that no file manager or launcher answered.
    if (!revealer_.reveal(path)) return Wording::cannotReveal;
    return std::nullopt;
}

std::optional<std::string> FileActions::chooseFolder() {
    return folderChooser_.chooseFolder(std::string(Wording::chooseLabel));
}

std::optional<std::string_view> FileActions::openRefusal(const std::string& path) {
    struct stat st {};
    if (Paths::hasNul(path) || ::lstat(path.c_str(), &st) != 0) return Wording::openGone;
    if (S_ISLNK(st.st_mode)) {
        // The desktop follows the link: what it opens is the target.
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0) return Wording::openGone;
        char* real = ::realpath(path.c_str(), nullptr);
        const std::string targetName = real ? Paths::lastPathComponent(real) : std::string();
        std::free(real);
        if (isLauncher(Paths::lastPathComponent(path)) || runsCode(targetName, target))
            return Wording::openRunsCode;
        return std::nullopt;
    }
    if (runsCode(Paths::lastPathComponent(path), st)) return Wording::openRunsCode;
    return std::nullopt;
}

std::optional<std::string_view> FileActions::open(const std::string& path, bool storedNames) {
    if (Paths::hasNul(path) || (storedNames && mended(path))) return Wording::mendedName;
    // Judged right before asking: the file may have changed since the menu was drawn.
    if (auto refused = openRefusal(path)) return refused;
    if (!desktop_.open(path)) return Wording::cannotOpenItem;
    return std::nullopt;
}

std::optional<std::string_view> FileActions::copyPath(const std::string& path, bool storedNames) {
    if (Paths::hasNul(path) || (storedNames && mended(path))) return Wording::mendedName;
    if (Records::storedText(path) != path) return Wording::pathNotText;
    desktop_.copy(path);
    return std::nullopt;
}

} // namespace tokiro
