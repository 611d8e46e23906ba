#include "app/disk_gate.h"

#include "guard/guard.h"
#include "store/format.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "words/failure.h"
#include "words/format.h"
#include "words/wording.h"

#include <QByteArray>
#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro {

namespace {

// Kinds of file the desktop opens by running what they hold, also those the shared MIME
// database does not know by name everywhere.
bool isLauncher(std::string_view name) {
    static constexpr std::string_view kinds[] = {
        "desktop", "kdelnk", "exe", "msi",  "msp", "bat", "cmd",      "com",        "scr",
        "pif",     "cpl",    "msc", "lnk",  "vbs", "vbe", "js",       "jse",        "wsf",
        "wsh",     "hta",    "ps1", "psm1", "jar", "run", "appimage", "flatpakref", "flatpak"};
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    std::string ext(name.substr(dot + 1));
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return std::ranges::find(kinds, std::string_view(ext)) != std::end(kinds);
}

// Types that are programs, scripts, launchers, installers or packages, or whose type inherits
// one: a script's type inherits application/x-executable in the shared MIME database.
bool isCodeType(const QMimeType& type) {
    static const char* const kinds[] = {"application/x-executable",
                                        "application/x-sharedlib",
                                        "application/x-pie-executable",
                                        "application/x-shellscript",
                                        "application/x-desktop",
                                        "application/x-ms-dos-executable",
                                        "application/x-msdownload",
                                        "application/x-ms-shortcut",
                                        "application/x-msi",
                                        "application/x-bat",
                                        "text/vbscript",
                                        "application/x-powershell",
                                        "application/javascript",
                                        "application/x-php",
                                        "text/tcl",
                                        "application/x-java-archive",
                                        "application/x-java-jnlp-file",
                                        "application/vnd.debian.binary-package",
                                        "application/x-rpm",
                                        "application/vnd.flatpak",
                                        "application/vnd.flatpak.ref",
                                        "application/vnd.flatpak.repo",
                                        "application/vnd.snap",
                                        "application/vnd.appimage",
                                        "application/x-iso9660-appimage",
                                        "application/x-xar",
                                        "text/x-ms-regedit"};
    if (!type.isValid()) return false;
    for (const char* kind : kinds)
        if (type.inherits(QString::fromLatin1(kind))) return true;
    return false;
}

// The type the desktop would see in the file at `path` (a regular file, not followed), from its
// name and from its first bytes, each on its own: a name may hide what the bytes are.
// A name the desktop would take for code, by every type its globs give it.
bool namedAsCode(const std::string& name) {
    if (isLauncher(name)) return true;
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QString::fromUtf8(name)))
        if (isCodeType(type)) return true;
    return false;
}

bool holdsCode(const std::string& path, const std::string& name) {
    static const QMimeDatabase types;
    const QString fileName = QString::fromUtf8(name);
    if (namedAsCode(name)) return true;
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
#ifdef O_NOATIME
    // Reading the head must not mark the file as read; only its owner may ask for that.
    fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
#endif
        fd = ::open(path.c_str(), flags);
    // Unreadable here: whatever opens it cannot read it either, and its name said no code.
    if (fd < 0) return false;
    QByteArray head;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Far enough for the magic of disc images, which sits past 32 KiB.
        head.resize(40 * 1024);
        qsizetype got = 0;
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, static_cast<std::size_t>(head.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        head.truncate(got);
    }
    ::close(fd);
    return isCodeType(types.mimeTypeForData(head)) ||
           isCodeType(types.mimeTypeForFileNameAndData(fileName, head));
}

bool runsCode(const std::string& path, const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || isLauncher(name)) return true;
    return S_ISREG(st.st_mode) && holdsCode(path, name);
}

// A name the clipboard would carry as something else than text: a line break, an escape
// sequence a terminal would act on, a C1 control.
bool hasControl(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte < 0x20 || byte == 0x7f) return true;
        if (byte == 0xc2 && i + 1 < path.size()) {
            const auto next = static_cast<unsigned char>(path[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

struct timespec changeTime(const struct stat& st) {
#ifdef __APPLE__
    return st.st_ctimespec;
#else
    return st.st_ctim;
#endif
}

double secondsOf(const struct timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

enum class OnDisk { same, changed, gone };

} // namespace

// A record keeps U+FFFD for each byte of a name that was not UTF-8, and a name that could not
// be a file name as `invalidName`: such a path names some other item on disk, or none.
bool DiskGate::mended(const std::string& path) {
    if (path.find("\xEF\xBF\xBD") != std::string::npos) return true;
    const std::string_view invalid = Records::invalidName;
    for (std::size_t at = path.find(invalid); at != std::string::npos; at = path.find(invalid, at + 1)) {
        const std::size_t end = at + invalid.size();
        if ((at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/')) return true;
    }
    return false;
}

void DiskGate::setTree(Origin origin, const Node* root, double began) {
    origin_ = root ? origin : Origin::none;
    root_ = root;
    began_ = began;
    walkedAgain_.clear();
    own_.clear();
}

void DiskGate::walkedAgain(const Node* folder, double began) {
    walkedAgain_.emplace_back(folder, began);
}

std::optional<std::string_view> DiskGate::walkRefusal(const Target& target) const {
    // Its root names a folder of another machine: walking that path here would scan something else.
    if (target.kind() == Target::Kind::imported) return Wording::foreignTree;
    return std::nullopt;
}

std::optional<std::string_view> DiskGate::pathRefusal(Action action, const std::string& path) const {
    if (origin_ == Origin::none) return Wording::openGone;
    if (action != Action::copyPath && origin_ == Origin::imported) return Wording::foreignTree;
    if (Paths::hasNul(path) || (storedNames() && mended(path))) return Wording::mendedName;
    return std::nullopt;
}

std::optional<std::string_view> DiskGate::refusal(Action action, const std::string& path) const {
    if (action != Action::reveal) return Wording::foreignTree;
    return pathRefusal(action, path);
}

std::optional<std::string_view> DiskGate::refusal(Action action, const Node& node) const {
    const std::string path = Paths::plain(node.path());
    if (action == Action::trash && Paths::hasNul(path)) return Wording::refusedTip;
    if (auto refused = pathRefusal(action, path)) return refused;
    switch (action) {
    case Action::trash:
        if (Paths::hasNul(path) || !Guard::canTrash(path)) return Wording::refusedTip;
        break;
    case Action::open:
        return openRefusal(path);
    case Action::copyPath:
        if (Records::storedText(path) != path) return Wording::pathNotText;
        if (hasControl(path)) return Wording::pathHasControl;
        break;
    case Action::rescan:
        if (!node.isDirectory) return Wording::cannotRescan;
        break;
    case Action::findCopies:
        // The search reads the files of the folder again, by the tree's paths.
        if (!node.isDirectory) return Wording::copiesNotFolder;
        break;
    case Action::reveal:
        break;
    }
    return std::nullopt;
}

bool DiskGate::isOwn(const Node& node) const {
    return root_ && Tree::attached(&node, root_);
}

double DiskGate::walkBegan(const Node& node) const {
    double began = began_;
    for (const auto& [folder, at] : walkedAgain_)
        if (Tree::within(&node, folder)) began = std::max(began, at);
    return began;
}

bool DiskGate::changedSince(const struct stat& st, double since) const {
    if (secondsOf(changeTime(st)) <= since) return false;
    return std::ranges::none_of(own_, [&st](const Stamp& s) {
        return s.device == st.st_dev && s.inode == st.st_ino && sameTime(s.changed, changeTime(st));
    });
}

void DiskGate::remember(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return;
    std::erase_if(own_, [&st](const Stamp& s) { return s.device == st.st_dev && s.inode == st.st_ino; });
    // A long session of moves keeps its latest folders only.
    constexpr std::size_t kept = 256;
    if (own_.size() == kept) own_.erase(own_.begin());
    own_.push_back({st.st_dev, st.st_ino, changeTime(st)});
}

Alert DiskGate::trashAlert(const std::string& path, std::int64_t size, bool holdsLeftOut) {
    return Alert{std::string(Wording::trashQuestionOpen) + Paths::lastPathComponent(path) +
                     std::string(Wording::trashQuestionClose),
                 Paths::display(path) + "\n" + tokiro::format(size) + std::string(Wording::trashNote) +
                     (holdsLeftOut ? std::string(Wording::trashTakesLeftOut) : std::string()),
                 std::string(Wording::cancelLabel), std::string(Wording::trashLabel)};
}

DiskGate::Judged DiskGate::judge(const Node& node) const {
    if (!isOwn(node)) return {};
    const std::string path = Paths::plain(node.path());
    // No real name holds a NUL, and every call below would read the path only up to it.
    if (Paths::hasNul(path))
        return {std::nullopt, std::string(Wording::guardRefuses), Wording::cannotTouchHere};
    if (auto refused = pathRefusal(Action::trash, path))
        return {std::nullopt, std::string(*refused), *refused};
    if (!Guard::canTrashResolved(path, Paths::homeDirectory()))
        return {std::nullopt, std::string(Wording::guardRefuses), Wording::cannotTouchHere};
    return {Pending{path, node.size, node.isDirectory, walkBegan(node)}, {}, {}};
}

DiskGate::BatchItem DiskGate::move(const Pending& item) {
    using State = BatchItem::State;
    BatchItem out{0, item.path, item.size, State::refused, {}};
    const std::string& path = item.path;
    // The answer may have taken long: the place may have changed on disk meanwhile.
    if (!Guard::canTrashResolved(path, Paths::homeDirectory())) {
        out.reason = Wording::cannotTouchHere;
        return out;
    }
    // Still the item the node stands for: the entry itself (a link stays a link), of the same
    // kind, a file of the same allocated size, and nothing changed its status since it was seen.
    struct stat st {};
    OnDisk now = OnDisk::same;
    if (::lstat(path.c_str(), &st) != 0)
        now = errno == ENOENT ? OnDisk::gone : OnDisk::changed;
    else if (S_ISDIR(st.st_mode) != item.isDirectory || changedSince(st, item.since))
        now = OnDisk::changed;
    else if (!item.isDirectory)
        now = item.size >= 0 && item.size % 512 == 0 &&
                      static_cast<std::int64_t>(st.st_blocks) == item.size / 512
                  ? OnDisk::same
                  : OnDisk::changed;
    if (now == OnDisk::gone) {
        out.state = State::gone;
        out.reason = Wording::openGone;
        return out;
    }
    if (now == OnDisk::changed) {
        out.reason = Wording::notShownItemShort;
        return out;
    }
    if (auto error = trasher_.moveToTrash(path)) {
        out.state = State::failed;
        out.reason = *error;
        return out;
    }
    // The move changed the status of the folder that held the item: that change is ours.
    remember(Paths::parentPath(path));
    out.state = State::moved;
    return out;
}

DiskGate::TrashOutcome DiskGate::trash(const Node& node) {
    const Judged judged = judge(node);
    if (!judged.pending) return {false, judged.message};
    const Pending& item = *judged.pending;
    if (!confirmation_.confirm(trashAlert(item.path, item.size, leftOut_ && item.isDirectory))) return {};
    const BatchItem done = move(item);
    const std::string& path = item.path;
    switch (done.state) {
    case BatchItem::State::moved:
        return {true, std::string(Wording::trashed) + Paths::display(path) + "（" +
                          tokiro::format(item.size) + "）"};
    case BatchItem::State::gone:
        return {false,
                std::string(Wording::alreadyGone) + Paths::display(path) +
                    std::string(Wording::alreadyGoneNote),
                true};
    case BatchItem::State::failed:
        return {false, std::string(Wording::cannotTrash) + done.reason};
    case BatchItem::State::refused:
        break;
    }
    return {false, std::string(done.reason == Wording::cannotTouchHere ? Wording::guardRefuses
                                                                       : Wording::notTheShownItem)};
}

std::size_t DiskGate::BatchOutcome::count(BatchItem::State state) const {
    return static_cast<std::size_t>(std::ranges::count(items, state, &BatchItem::state));
}

Alert DiskGate::batchAlert(const std::vector<std::string>& paths, std::int64_t size, bool holdsLeftOut) {
    if (paths.size() == 1) return trashAlert(paths.front(), size, holdsLeftOut);
    // The first few by name, so that the user sees what the count stands for.
    constexpr std::size_t named = 5;
    std::string list;
    for (std::size_t i = 0; i < paths.size() && i < named; ++i)
        list += Paths::display(paths[i]) + "\n";
    if (paths.size() > named)
        list += std::string(Wording::batchMoreOpen) + std::to_string(paths.size() - named) +
                std::string(Wording::batchMoreClose) + "\n";
    return Alert{std::to_string(paths.size()) + std::string(Wording::batchQuestion),
                 list + std::string(Wording::batchTotal) + tokiro::format(size) +
                     std::string(Wording::trashNote) +
                     (holdsLeftOut ? std::string(Wording::trashTakesLeftOut) : std::string()),
                 std::string(Wording::cancelLabel), std::string(Wording::trashLabel)};
}

DiskGate::BatchOutcome DiskGate::trashAll(const std::vector<const Node*>& nodes) {
    BatchOutcome out;
    std::vector<std::pair<std::size_t, Pending>> allowed;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node* node = nodes[i];
        if (!node) continue;
        // Named twice, or inside another item of the list: it goes with that one.
        const bool within = std::ranges::any_of(
            nodes, [&](const Node* other) { return other && other != node && Tree::within(node, other); });
        const bool again = std::find(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(i), node) !=
                           nodes.begin() + static_cast<std::ptrdiff_t>(i);
        if (within || again) continue;
        Judged judged = judge(*node);
        if (!judged.pending) {
            const std::string path = isOwn(*node) ? Paths::plain(node->path()) : std::string();
            out.items.push_back({i, path, node->size, BatchItem::State::refused,
                                 std::string(judged.reason.empty() ? Wording::openGone : judged.reason)});
            continue;
        }
        allowed.emplace_back(i, std::move(*judged.pending));
    }
    if (allowed.empty()) return out;
    std::vector<std::string> paths;
    std::int64_t size = 0;
    bool folders = false;
    for (const auto& [i, item] : allowed) {
        paths.push_back(item.path);
        size = addSizes(size, item.size);
        folders = folders || item.isDirectory;
    }
    out.asked = true;
    if (!confirmation_.confirm(batchAlert(paths, size, leftOut_ && folders))) return out;
    out.confirmed = true;
    for (const auto& [i, item] : allowed) {
        BatchItem done = move(item);
        done.index = i;
        if (done.state == BatchItem::State::moved) out.movedBytes = addSizes(out.movedBytes, item.size);
        out.items.push_back(std::move(done));
    }
    std::ranges::sort(out.items, {}, &BatchItem::index);
    return out;
}

std::optional<std::string> DiskGate::reveal(const Node& node) {
    if (!isOwn(node)) return std::string(Wording::foreignTree);
    return reveal(Paths::plain(node.path()));
}

std::optional<std::string> DiskGate::reveal(const std::string& path) {
    if (auto refused = pathRefusal(Action::reveal, path)) return std::string(*refused);
    // Nothing on screen would tell that no file manager or launcher answered, nor why.
    if (revealer_.reveal(path)) return std::nullopt;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::string(Wording::cannotRevealBecause) + failureText(errno);
    return std::string(Wording::cannotRevealBecause) + std::string(Wording::noFileManager);
}

std::optional<std::string> DiskGate::chooseFolder() {
    return folderChooser_.chooseFolder(std::string(Wording::chooseLabel));
}

std::optional<std::string_view> DiskGate::openRefusal(const std::string& path) {
    struct stat st {};
    if (Paths::hasNul(path) || ::lstat(path.c_str(), &st) != 0) return Wording::openGone;
    if (S_ISLNK(st.st_mode)) {
        // The desktop follows the link: what it opens is the target, under either name.
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0) return Wording::openGone;
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) return Wording::openGone;
        const std::string realPath = real;
        std::free(real);
        if (S_ISDIR(target.st_mode)) return std::nullopt;
        if (namedAsCode(Paths::lastPathComponent(path)) ||
            runsCode(realPath, Paths::lastPathComponent(realPath), target))
            return Wording::openRunsCode;
        return std::nullopt;
    }
    if (runsCode(path, Paths::lastPathComponent(path), st)) return Wording::openRunsCode;
    return std::nullopt;
}

std::optional<std::string_view> DiskGate::open(const Node& node) {
    if (!isOwn(node)) return Wording::foreignTree;
    const std::string path = Paths::plain(node.path());
    if (auto refused = pathRefusal(Action::open, path)) return refused;
    // Judged right before asking: the file may have changed since the menu was drawn.
    if (auto refused = openRefusal(path)) return refused;
    if (!desktop_.open(path)) return Wording::cannotOpenItem;
    return std::nullopt;
}

std::optional<std::string_view> DiskGate::copyPath(const Node& node) {
    if (auto refused = refusal(Action::copyPath, node)) return refused;
    desktop_.copy(Paths::plain(node.path()));
    return std::nullopt;
}

std::variant<Rescan::Request, std::string_view> DiskGate::rescan(const Node& folder) const {
    if (!isOwn(folder)) return Wording::foreignTree;
    if (auto refused = refusal(Action::rescan, folder)) return *refused;
    return Rescan::request(folder);
}

} // namespace tokiro
