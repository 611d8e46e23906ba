#include "scan/rescan.h"

#include "scan/classify.h"
#include "scan/scanner.h"
#include "scan/walk_rules.h"
#include "tree/paths.h"
#include "tree/sizes.h"
#include "words/failure.h"
#include "words/wording.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro::Rescan {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whole components only: "/a/b" holds itself and "/a/b/c" but not "/a/bc". A folder ending in "/",
// such as the root, already brings its separator.
bool within(const std::string& path, const std::string& folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) return true;
    return (!folder.empty() && folder.back() == '/') || path[folder.size()] == '/';
}

// What no file system holds as the name of an entry: a walk never makes it, and `..` would
// lead out of the way.
bool impossibleName(const std::string& name) {
    return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
           Paths::hasNul(name);
}

// The failed open of a folder: it is a link, no folder or gone.
bool wayChanged(int error) {
    return error == ELOOP || error == ENOTDIR || error == ENOENT;
}

// Closes the descriptor on every way out.
struct Open {
    int fd = -1;
    ~Open() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder as a node of its own allocation, which the walk does not enter; `place` the reason
// it counts unreadable, when it does.
ScanResult alone(const Request& request, const struct stat& st, std::optional<int> place) {
    ScanResult result;
    result.root = std::make_unique<Node>(
        request.path, true,
        Classify::folder(Paths::lastPathComponent(request.path), request.path, request.inherited), nullptr);
    result.root->size = Scanner::WalkRules::allocatedBytes(st);
    result.root->mtime = Scanner::WalkRules::mtimeOf(st);
    result.root->files = 0;
    result.entries = 1;
    result.folders = 1;
    result.seconds = 0;
    if (place) {
        result.unreadable = 1;
        result.places.push_back({request.path, *place});
    }
    return result;
}

} // namespace

Request request(const Node& folder) {
    std::vector<std::string> names;
    const Node* root = &folder;
    for (; root->parent; root = root->parent)
        names.push_back(root->name.str());
    std::reverse(names.begin(), names.end());
    return Request{Paths::plain(folder.path()),
                   root->name.str(),
                   std::move(names),
                   folder.parent ? folder.parent->category : std::nullopt,
                   {}};
}

Outcome walk(const Request& request, const CancelFlag& cancel) {
    const std::size_t depth = request.names.size();
    // A folder on the way that is not what the tree shows refuses the walk; the folder itself
    // gone or no longer a folder only means there is nothing to walk.
    auto failed = [&](std::size_t level, int error) {
        return level < depth && wayChanged(error) ? Outcome(Refusal{Wording::rescanWayChanged}) : Outcome();
    };
    if (request.rootPath.empty() || Paths::hasNul(request.rootPath)) return {};
    // The place as the whole walk opened it: its own path may pass through links, but the walk
    // did not start at a link itself.
    Open at;
    at.fd = ::open(request.rootPath.c_str(), folderFlags);
    if (at.fd < 0) return failed(0, errno);
    struct stat st {};
    if (::fstat(at.fd, &st) != 0) return {};
    const dev_t placeDev = st.st_dev;
    for (std::size_t i = 0; i < depth; ++i) {
        if (impossibleName(request.names[i])) return {};
        // Above the folder, another device is a way the whole walk never took.
        if (st.st_dev != placeDev) return Refusal{Wording::rescanWayChanged};
        Open next;
        next.fd = ::openat(at.fd, request.names[i].c_str(), folderFlags);
        if (next.fd < 0) return failed(i + 1, errno);
        std::swap(at.fd, next.fd);
        if (::fstat(at.fd, &st) != 0) return {};
    }
    if (st.st_dev != placeDev) return alone(request, st, std::nullopt);
    if (Scanner::WalkRules::tooDeep(depth)) return alone(request, st, tooDeepError);
    if (cancel.isCancelled()) return {};
    auto walked = Scanner::scanAt(at.fd, request.path, cancel, {}, request.inherited, static_cast<int>(depth),
                                  request.exclude);
    if (!walked) return {};
    return std::move(*walked);
}

std::unique_ptr<Node> graft(ScanResult& result, Node& folder, ScanResult fresh) {
    const std::string path = Paths::plain(folder.path());
    auto former = std::make_unique<Node>(folder.name, true, folder.category, folder.parent);
    former->size = folder.size;
    former->loose = folder.loose;
    former->files = folder.files;
    former->mtime = folder.mtime;
    former->children = std::move(folder.children);

    // The walk's nodes join this tree's arena, so they live as long as the tree.
    Node& now = *fresh.root;
    Arena& arena = folder.arena();
    arena.adopt(now.arena());
    folder.children = std::move(now.children);
    for (Node* c : folder.children)
        c->parent = &folder;
    folder.loose.assign(arena, now.loose);
    folder.category = now.category;
    folder.size = now.size;
    folder.files = now.files;
    folder.mtime = now.mtime;
    // An ancestor's time stays when the folder's went back: what the folder lost lies nowhere
    // else in the tree to recount it from.
    for (Node* a = folder.parent; a; a = a->parent) {
        a->size = addSizes(subtractSizes(a->size, former->size), folder.size);
        a->files = addFiles(subtractFiles(a->files, former->files), folder.files);
        a->mtime = std::max(a->mtime, folder.mtime);
    }

    const auto gone =
        std::erase_if(result.places, [&](const UnreadablePlace& p) { return within(p.path, path); });
    result.unreadable = addSizes(
        std::max<std::int64_t>(0, result.unreadable - static_cast<std::int64_t>(gone)), fresh.unreadable);
    result.places.insert(result.places.end(), std::make_move_iterator(fresh.places.begin()),
                         std::make_move_iterator(fresh.places.end()));
    result.settlePlaces();
    if (folder.parent) {
        result.entries.reset();
        result.folders.reset();
        result.seconds.reset();
        result.excluded = 0;
    } else {
        result.entries = fresh.entries;
        result.folders = fresh.folders;
        result.seconds = fresh.seconds;
        result.excluded = fresh.excluded;
    }
    return former;
}

} // namespace tokiro::Rescan
