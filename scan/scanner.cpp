#include "scan/scanner.h"

#include "scan/classify.h"
#include "scan/descriptors.h"
#include "scan/walk_rules.h"
#include "tree/paths.h"
#include "words/failure.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#ifdef __APPLE__
#include <sys/resource.h>
#endif

namespace tokiro::Scanner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(200);

// Closes the walk and frees its copy of the path on every way out.
struct Walk {
    FTS* fts = nullptr;
    char* root = nullptr;
    ~Walk() {
        if (fts) fts_close(fts);
        std::free(root);
    }
};

} // namespace

std::optional<ScanResult> scanSerial(const std::string& path, const CancelFlag& cancel,
                                     const Progress& progress, std::optional<Category> inherited,
                                     const Exclusions& exclude) {
    const auto began = Clock::now();
#ifdef __APPLE__
    // Never let the walk download cloud placeholders; a failure only means the default policy.
    setiopolicy_np(IOPOL_TYPE_VFS_MATERIALIZE_DATALESS_FILES, IOPOL_SCOPE_PROCESS,
                   IOPOL_MATERIALIZE_DATALESS_FILES_OFF);
#endif
    Walk walk;
    walk.root = strdup(path.c_str());
    if (!walk.root) return std::nullopt;
    char* roots[] = {walk.root, nullptr};
    walk.fts = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
    if (!walk.fts) return std::nullopt;

    std::vector<Node*> stack;
    std::vector<const FTSENT*> entered;      // beside `stack`: the walk's entry for each open folder
    std::vector<WalkRules::Pending> pending; // beside `stack`: what each open folder holds so far
    std::unique_ptr<Node> root;
    Arena* arena = nullptr;
    // Closes the innermost open folder: it takes its children and loose bytes in one step.
    auto close = [&] {
        pending[stack.size() - 1].settle(*arena, *stack.back());
        stack.pop_back();
        entered.pop_back();
    };
    std::int64_t unreadable = 0;
    std::vector<UnreadablePlace> places;
    auto unreadableAt = [&](const FTSENT* e, int error) {
        ++unreadable;
        ScanResult::keepPlace(places, {e->fts_path, error});
    };
    dev_t rootDev = 0;
    std::int64_t entries = 0;
    std::int64_t folders = 0;
    std::int64_t bytes = 0;
    std::unordered_set<ino_t> linked;
    bool reported = false;
    Clock::time_point lastProgress{};
    std::int64_t excluded = 0;
    const FTSENT* skipped = nullptr; // a folder left out, which fts hands back once as after its contents

    while (FTSENT* e = fts_read(walk.fts)) {
        if (e == skipped && e->fts_info == FTS_DP) {
            skipped = nullptr;
            continue;
        }
        // fts has stat'ed it already; left out all the same, also when that failed.
        if (e->fts_level > 0 && e->fts_info != FTS_DP && e->fts_info != FTS_DNR && !exclude.empty() &&
            exclude.matches(e->fts_path)) {
            ++excluded;
            if (e->fts_info == FTS_D) {
                fts_set(walk.fts, e, FTS_SKIP);
                skipped = e;
            }
            continue;
        }
        switch (e->fts_info) {
        case FTS_DP:
            // Its sub-folders were finished before it: every child is final.
            if (!stack.empty()) {
                Node* folder = stack.back();
                close();
                WalkRules::finishFolder(*folder);
            }
            continue;
        case FTS_DNR:
            unreadableAt(e, e->fts_errno);
            // The walk reported this folder before its contents and sends no after-contents
            // entry for it: pop it here instead.
            // The entry is the very one that entered the folder; matching it, rather than its
            // path text, also holds for a root spelled with extra slashes.
            if (!stack.empty() && entered.back() == e) close();
            continue;
        case FTS_ERR:
        case FTS_NS:
            unreadableAt(e, e->fts_errno);
            continue;
        default:
            break;
        }

        ++entries;
        if (cancel.isCancelled()) return std::nullopt;
        const bool isFolder = e->fts_info == FTS_D;
        std::string p = e->fts_path;
        if (isFolder && progress) {
            auto now = Clock::now();
            if (!reported || now - lastProgress > progressInterval) {
                reported = true;
                lastProgress = now;
                progress(entries, bytes, p);
            }
        }
        const struct stat* st = e->fts_statp;
        const std::int64_t allocated = WalkRules::allocatedBytes(*st);
        Node* parent = stack.empty() ? nullptr : stack.back();

        if (!isFolder) {
            if (!parent) return std::nullopt; // the scanned path is not a folder
            auto& into = pending[stack.size() - 1];
            into.saw(WalkRules::mtimeOf(*st));
            // fts lists in pre-order, so the first sighting of a linked file is the one kept.
            if (WalkRules::isHeldBack(*st) && !linked.insert(st->st_ino).second) continue;
            bytes += allocated;
            std::string name = Paths::lastPathComponent(p);
            const auto f = WalkRules::file(*parent, name, *st);
            WalkRules::place(*arena, *parent, into.children, into.loose, name, f);
            continue;
        }

        bool enters = true;
#ifdef __APPLE__
        if (st->st_flags & SF_DATALESS) {
            fts_set(walk.fts, e, FTS_SKIP);
            enters = false;
        }
#endif
        std::string base = Paths::lastPathComponent(p);
        Node* node;
        if (parent) {
            node = WalkRules::addFolder(*arena, *parent, pending[stack.size() - 1].children, base, p, *st);
            // Skipped, the folder comes back at once as after its contents, and is closed then.
            if (enters && st->st_dev == rootDev &&
                WalkRules::tooDeep(static_cast<std::size_t>(e->fts_level))) {
                fts_set(walk.fts, e, FTS_SKIP);
                unreadableAt(e, tooDeepError);
            }
        } else {
            if (root) continue; // one root per walk
            auto category = Classify::folder(base, p, inherited);
            root = std::make_unique<Node>(e->fts_level == 0 ? path : base, true, category, nullptr);
            node = root.get();
            node->size = allocated;
            node->mtime = WalkRules::mtimeOf(*st);
            node->files = 0;
            arena = &root->arena();
            rootDev = st->st_dev;
        }
        bytes += allocated;
        ++folders;
        stack.push_back(node);
        entered.push_back(e);
        if (pending.size() < stack.size()) pending.resize(stack.size());
    }
    while (!stack.empty())
        close();

    if (cancel.isCancelled() || !root) return std::nullopt;
    ScanResult result{std::move(root), unreadable};
    result.entries = entries;
    result.folders = folders;
    result.excluded = excluded;
    result.exclusions = exclude.patterns();
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.places = std::move(places);
    result.settlePlaces();
    return result;
}

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An entry of a folder's listing, stat'ed when the folder is listed, as fts does it.
struct Listed {
    std::string name;
    struct stat st;
    int error; // of the stat, 0 when it worked
};

// Lists the folder open as `fd` and stats each entry from it; the errno of a listing that could
// not be read, or was cut short, else 0.
int listFolder(int fd, std::vector<Listed>& out) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); // the listing takes the descriptor it is given
    if (copy < 0) return errno;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        const int why = errno;
        ::close(copy);
        return why;
    }
    ::rewinddir(d); // the copy shares its position with `fd`, which another listing may have moved
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            error = errno;
            break;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        Listed entry{name, {}, 0};
        if (::fstatat(fd, name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) entry.error = errno;
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return error;
}

// A folder on the descriptor walk's way down, and how far the walk is through its listing.
struct Level {
    Node* node;
    int fd; // -1 while closed to spare descriptors
    ino_t ino;
    std::string path;
    std::vector<Listed> listing{};
    std::size_t next = 0;
    WalkRules::Pending pending{};
};

// The folders from the root down to the one being listed. Level 0 holds the walk's copy of the
// descriptor it was given, the one way in; the others hold theirs while the budget lasts, and
// get them back from the nearest open level above when they need them again.
class Way {
public:
    Way(int root, dev_t dev)
        : dev_(dev)
        , budget_(std::max(3, descriptorBudget())) {
        levels.push_back(Level{nullptr, root, 0, {}});
    }
    ~Way() {
        for (const Level& l : levels)
            if (l.fd >= 0) ::close(l.fd);
    }
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;

    std::vector<Level> levels;

    // The folder `name` of the last level, opened; -1 with `error` when it cannot be.
    int openChild(const char* name, int& error) {
        const std::size_t at = levels.size() - 1;
        // Room for it, its listing's copy and a level opened again on the way.
        while (open_ + 3 > budget_ && spare(at)) {
        }
        for (;;) {
            if (const int parent = descriptorOf(at, error); parent >= 0) {
                const int fd = ::openat(parent, name, folderFlags);
                if (fd >= 0) {
                    ++open_;
                    return fd;
                }
                error = errno;
            }
            // The rest of the process holds more than the budget left it: the levels give way.
            if (!isShortage(error) || !spare(at)) return -1;
        }
    }

    // Lists the last level; the errno of a listing that could not be read or was cut short.
    int list() {
        Level& level = levels.back();
        for (;;) {
            const int error = listFolder(level.fd, level.listing);
            if (!isShortage(error) || !level.listing.empty() || !spare(levels.size() - 1)) return error;
        }
    }

    void push(Level level) { levels.push_back(std::move(level)); }
    void pop() {
        if (levels.back().fd >= 0) {
            ::close(levels.back().fd);
            --open_;
        }
        levels.pop_back();
    }

private:
    // The descriptor of level `at`, opened again down from the nearest open level above it.
    int descriptorOf(std::size_t at, int& error) {
        if (levels[at].fd >= 0) return levels[at].fd;
        std::size_t from = at;
        while (levels[from].fd < 0)
            --from;
        int fd = levels[from].fd;
        for (std::size_t i = from + 1; i <= at; ++i) {
            const int next = ::openat(fd, levels[i].node->name.c_str(), folderFlags);
            error = errno;
            if (i > from + 1) ::close(fd);
            if (next < 0) return -1;
            fd = next;
            // Moved or replaced meanwhile: the rest of this folder is not walked.
            struct stat st {};
            if (::fstat(fd, &st) != 0 || st.st_dev != dev_ || st.st_ino != levels[i].ino) {
                ::close(fd);
                error = ENOENT;
                return -1;
            }
        }
        levels[at].fd = fd;
        ++open_;
        return fd;
    }

    // Closes the descriptor of the shallowest open level but the first and `keep`; false when
    // there is none.
    bool spare(std::size_t keep) {
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (i != keep && levels[i].fd >= 0) {
                ::close(levels[i].fd);
                levels[i].fd = -1;
                --open_;
                return true;
            }
        return false;
    }

    const dev_t dev_;
    const int budget_;
    int open_ = 1; // the first level's
};

} // namespace

std::optional<ScanResult> scanSerialAt(int folder, const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress, std::optional<Category> inherited, int depth,
                                       const Exclusions& exclude) {
    const auto began = Clock::now();
    if (depth < 0 || WalkRules::tooDeep(static_cast<std::size_t>(depth))) return std::nullopt;
#ifdef __APPLE__
    setiopolicy_np(IOPOL_TYPE_VFS_MATERIALIZE_DATALESS_FILES, IOPOL_SCOPE_PROCESS,
                   IOPOL_MATERIALIZE_DATALESS_FILES_OFF);
#endif
    struct stat rootStat {};
    if (folder < 0 || ::fstat(folder, &rootStat) != 0 || !S_ISDIR(rootStat.st_mode)) return std::nullopt;
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return std::nullopt;
    Way way(own, rootStat.st_dev);

    auto root = std::make_unique<Node>(
        path, true, Classify::folder(Paths::lastPathComponent(path), path, inherited), nullptr);
    root->size = WalkRules::allocatedBytes(rootStat);
    root->mtime = WalkRules::mtimeOf(rootStat);
    root->files = 0;
    Arena& arena = root->arena();
    std::int64_t unreadable = 0;
    std::vector<UnreadablePlace> places;
    auto unreadableAt = [&](const std::string& place, int error) {
        ++unreadable;
        ScanResult::keepPlace(places, {place, error});
    };
    std::int64_t entries = 1;
    std::int64_t folders = 1;
    std::int64_t bytes = 0;
    std::unordered_set<ino_t> linked;
    std::int64_t excluded = 0;
    if (cancel.isCancelled()) return std::nullopt;
    if (progress) progress(entries, bytes, path);
    bytes += root->size;
    auto lastProgress = Clock::now();

    {
        Level& first = way.levels.back();
        first.node = root.get();
        first.ino = rootStat.st_ino;
        first.path = path;
        if (const int error = way.list()) unreadableAt(path, error);
    }
    std::string childPath;
    while (!way.levels.empty()) {
        Level& at = way.levels.back();
        if (at.next == at.listing.size()) {
            // Its sub-folders were finished before it: every child is final.
            Node* node = at.node;
            at.pending.settle(arena, *node);
            way.pop();
            WalkRules::finishFolder(*node);
            continue;
        }
        const Listed& e = at.listing[at.next++];
        WalkRules::appendChild(childPath, at.path, e.name);
        if (!exclude.empty() && exclude.matches(childPath)) {
            ++excluded;
            continue;
        }
        if (e.error) {
            unreadableAt(childPath, e.error);
            continue;
        }
        ++entries;
        if (cancel.isCancelled()) return std::nullopt;
        const struct stat& st = e.st;
        const std::int64_t allocated = WalkRules::allocatedBytes(st);
        const bool cycle = S_ISDIR(st.st_mode) && st.st_dev == rootStat.st_dev &&
                           std::any_of(way.levels.begin(), way.levels.end(),
                                       [&](const Level& l) { return l.ino == st.st_ino; });
        if (!S_ISDIR(st.st_mode) || cycle) {
            // A folder met again below itself is a plain entry, as fts reports it as a cycle.
            at.pending.saw(WalkRules::mtimeOf(st));
            if (WalkRules::isHeldBack(st) && !linked.insert(st.st_ino).second) continue;
            bytes += allocated;
            const auto f = WalkRules::file(*at.node, e.name, st);
            WalkRules::place(arena, *at.node, at.pending.children, at.pending.loose, e.name, f);
            continue;
        }

        if (progress && Clock::now() - lastProgress > progressInterval) {
            lastProgress = Clock::now();
            progress(entries, bytes, childPath);
        }
        Node* node = WalkRules::addFolder(arena, *at.node, at.pending.children, e.name, childPath, st);
        bytes += allocated;
        ++folders;
        if (st.st_dev != rootStat.st_dev) continue; // another device: the folder's own size only
#ifdef __APPLE__
        if (st.st_flags & SF_DATALESS) continue;
#endif
        if (WalkRules::tooDeep(static_cast<std::size_t>(depth) + way.levels.size())) {
            unreadableAt(childPath, tooDeepError);
            continue;
        }
        int error = 0;
        const int fd = way.openChild(e.name.c_str(), error);
        if (fd < 0) {
            unreadableAt(childPath, error);
            continue;
        }
        // `at` may move with the levels from here on.
        way.push(Level{node, fd, st.st_ino, childPath});
        if (const int why = way.list()) unreadableAt(childPath, why);
    }

    if (cancel.isCancelled()) return std::nullopt;
    ScanResult result{std::move(root), unreadable};
    result.entries = entries;
    result.folders = folders;
    result.excluded = excluded;
    result.exclusions = exclude.patterns();
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.places = std::move(places);
    result.settlePlaces();
    return result;
}

std::optional<ScanResult> scanAt(int folder, const std::string& path, const CancelFlag& cancel,
                                 const Progress& progress, std::optional<Category> inherited, int depth,
                                 const Exclusions& exclude) {
#ifdef __linux__
    return scanParallelAt(folder, path, cancel, progress, 0, {}, inherited, depth, exclude);
#else
    return scanSerialAt(folder, path, cancel, progress, inherited, depth, exclude);
#endif
}

std::optional<ScanResult> scan(const std::string& path, const CancelFlag& cancel, const Progress& progress,
                               std::optional<Category> inherited, const Exclusions& exclude) {
#ifdef __linux__
    return scanParallel(path, cancel, progress, 0, {}, inherited, exclude);
#else
    return scanSerial(path, cancel, progress, inherited, exclude);
#endif
}

} // namespace tokiro::Scanner
