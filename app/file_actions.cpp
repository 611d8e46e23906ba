#include "app/file_actions.h"

#include "guard/guard.h"
#include "scan/format.h"
#include "scan/paths.h"
#include "scan/wording.h"
#include "store/format.h"

#include <cerrno>
#include <sys/stat.h>

namespace tokiro {

namespace {

// A record keeps U+FFFD for each byte of a name that was not UTF-8, and a name that could not
// be a file name as `invalidName`: such a path names some other item on disk, or none.
bool mended(const std::string& path) {
    if (path.find("\xEF\xBF\xBD") != std::string::npos) return true;
    const std::string_view invalid = Records::invalidName;
    for (std::size_t at = path.find(invalid); at != std::string::npos; at = path.find(invalid, at + 1)) {
        const std::size_t end = at + invalid.size();
        if ((at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/')) return true;
    }
    return false;
}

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

} // namespace tokiro
