/*
 * Refreshes one subtree in three steps. `request` copies what is needed out of the tree, `walk`
 * reads the disk from that copy alone and touches no node of the old tree, and `graft` then
 * changes the tree. The caller must keep the folder node alive between the first step and the
 * last.
 */
#include "scan/rescan.h"

#include "scan/classify.h"
#include "scan/paths.h"
#include "scan/scanner.h"
#include "scan/sizes.h"
#include "scan/walk_rules.h"

#include <algorithm>
#include <sys/stat.h>

namespace tokiro::Rescan {

namespace {

// Whole components only: "/a/b" holds itself and "/a/b/c" but not "/a/bc". A folder ending in "/",
// such as the root, already brings its separator.
bool within(const std::string& path, const std::string& folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) return true;
    return (!folder.empty() && folder.back() == '/') || path[folder.size()] == '/';
}

} // namespace

Request request(const Node& folder) {
    const Node* root = &folder;
    while (root->parent)
        root = root->parent;
    return Request{Paths::plain(folder.path()), Paths::plain(root->name),
                   folder.parent ? folder.parent->category : std::nullopt};
}

std::optional<ScanResult> walk(const Request& request, const CancelFlag& cancel) {
    struct stat folder {};
    struct stat root {};
    // lstat does not follow links, so a symbolic link now standing in the folder's place ends the
    // walk here.
    if (::lstat(request.path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return std::nullopt;
    // A scan started at the folder would take the folder's own device as its bound, so the
    // crossing has to be caught before it. If the root cannot be read, the scan goes ahead.
    if (::lstat(request.rootPath.c_str(), &root) == 0 && root.st_dev != folder.st_dev) {
        // The whole walk does not enter another device: the folder's own allocation only.
        ScanResult alone;
        alone.root = std::make_unique<Node>(
            request.path, true,
            Classify::folder(Paths::lastPathComponent(request.path), request.path, request.inherited),
            nullptr);
        alone.root->size = Scanner::WalkRules::allocatedBytes(folder);
        alone.entries = 1;
        alone.folders = 1;
        alone.seconds = 0;
        return alone;
    }
    return Scanner::scan(request.path, cancel, {}, request.inherited);
}

std::unique_ptr<Node> graft(ScanResult& result, Node& folder, ScanResult fresh) {
    const std::string path = Paths::plain(folder.path());
    // Keeps the old size too, which the ancestors' correction below needs once `folder.size` is
    // overwritten.
    auto former = std::make_unique<Node>(folder.name, true, folder.category, folder.parent);
    former->size = folder.size;
    former->loose = folder.loose;
    former->children = std::move(folder.children);

    // The walk's nodes join this tree's arena, so they live as long as the tree.
    Node& now = *fresh.root;
    Arena& arena = folder.arena();
    arena.adopt(now.arena());
    folder.children = std::move(now.children);
    // Until now they point at the root node of `fresh`, which is destroyed when this function
    // returns.
    for (Node* c : folder.children)
        c->parent = &folder;
    folder.loose.assign(arena, now.loose);
    folder.category = now.category;
    folder.size = now.size;
    // An ancestor of 100 whose folder went from 30 to 50 becomes 100 - 30 + 50 = 120.
    for (Node* a = folder.parent; a; a = a->parent)
        a->size = addSizes(subtractSizes(a->size, former->size), folder.size);

    const auto gone =
        std::erase_if(result.places, [&](const UnreadablePlace& p) { return within(p.path, path); });
    // With 5 unreadable, 2 places removed and 1 newly found, the count is 4; the floor keeps it
    // from going negative.
    result.unreadable = addSizes(
        std::max<std::int64_t>(0, result.unreadable - static_cast<std::int64_t>(gone)), fresh.unreadable);
    result.places.insert(result.places.end(), std::make_move_iterator(fresh.places.begin()),
                         std::make_move_iterator(fresh.places.end()));
    // Runs after the merge, so that it sees the kept and the new places together.
    result.settlePlaces();
    if (folder.parent) {
        result.entries.reset();
        result.folders.reset();
        result.seconds.reset();
    } else {
        result.entries = fresh.entries;
        result.folders = fresh.folders;
        result.seconds = fresh.seconds;
    }
    return former;
}

} // namespace tokiro::Rescan
