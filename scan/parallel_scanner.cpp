#include "scan/scanner.h"

#ifdef __linux__

#include "scan/classify.h"
#include "scan/hard_links.h"
#include "scan/parallel_walk.h"
#include "scan/walk_rules.h"
#include "scan/work_pool.h"
#include "tree/paths.h"
#include "words/failure.h"

#include <algorithm>
#include <iterator>
#include <sched.h>
#include <thread>
#include <vector>

// What the tree builder makes of the walk (scan/parallel_walk.h says how it walks):
// - a folder that cannot be opened or listed stays a node with its own size and counts 1
//   unreadable; an entry that cannot be stat'ed counts 1 and is dropped;
// - a folder met again below itself (a bind mount of an ancestor) is a plain entry;
// - files with two or more links are held back and settled after the walk: the one that comes
//   first in pre-order keeps the bytes and the node, whichever thread saw it first;
// - folder sizes are added up once, after the walk.
// Progress: entries seen and bytes counted are the totals of all threads at the moment of the
// call, without files that have several links (those are counted when settled); the folder is
// one entered by some thread since the previous call.

namespace tokiro::Scanner {

namespace {

using Parallel::Clock;
using WalkRules::appendChild;

// Builds the tree: each thread makes its nodes in an arena of its own, without a lock, which the
// tree adopts after the walk; a large folder's pieces are joined to it then too.
struct TreeBuilder {
    using Folder = Node;
    // A folder's children in listing order and its loose bytes, or those of a piece of a large
    // folder's listing.
    using Listing = WalkRules::Pending;
    struct Local {
        Arena arena;
        HardLinks links;
    };
    template <class Task, class Batch> using Pool = WorkPool<Task, Batch>;
    using W = Parallel::Worker<TreeBuilder>;

    // The tree being built; it belongs to the walk so that a thread left behind by a cancel
    // never writes into freed nodes.
    std::unique_ptr<Node> root;

    Node* folder(W& w, Node& parent, Listing& part, const char* name, const struct stat& st,
                 Parallel::Entry kind, std::uint64_t) {
        w.count(WalkRules::allocatedBytes(st));
        ++w.folders;
        appendChild(w.childPath, w.path, name);
        Node* child = WalkRules::addFolder(w.local.arena, parent, part.children, name, w.childPath, st);
        if (kind == Parallel::Entry::tooDeep) w.unreadableAt(w.childPath, tooDeepError);
        return child;
    }

    void file(W& w, Node& parent, Listing& part, const char* name, const struct stat& st, const Frame* frame,
              std::uint64_t position) {
        const auto f = WalkRules::file(parent, name, st);
        part.saw(f.mtime);
        if (WalkRules::isHeldBack(st)) {
            // A large one is placed now and dropped if another sighting comes first; a small
            // one's bytes wait for the settling.
            w.entries.store(w.entries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            Node* node = f.large ? WalkRules::place(w.local.arena, parent, part.children, part.loose, name, f)
                                 : nullptr;
            w.local.links.add(st.st_ino, frame, position, &parent, node, f.category, f.bytes);
            return;
        }
        w.count(f.bytes);
        WalkRules::place(w.local.arena, parent, part.children, part.loose, name, f);
    }

    void excluded(W&, Node&, Listing&, const char*) {}

    void unstatable(W& w, Node&, Listing&, const char* name, int error) {
        appendChild(w.childPath, w.path, name);
        w.unreadableAt(w.childPath, error);
    }

    void unreadable(W& w, Node&, int error) { w.unreadableAt(w.path, error); }

    void listed(W& w, Node& folder, Listing* part) {
        if (part) part->settle(w.local.arena, folder);
    }

    // Kept until the walk is over and so made exact.
    void pieceStated(Listing& part) { part.children.shrink_to_fit(); }
    // Joined after the walk, when every piece is final.
    void bigListed(W&, Parallel::BigFolder<TreeBuilder>&) {}
};

using Walk = Parallel::Walk<TreeBuilder>;

} // namespace

unsigned availableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The walk from `path`, or from the open folder `folder` named `path` when it is not -1.
std::optional<ScanResult> walkParallel(const std::string& path, int folder, const CancelFlag& cancel,
                                       const Progress& progress, unsigned threads, const SystemCalls& calls,
                                       std::optional<Category> inherited, int depth,
                                       const Exclusions& exclude) {
    const auto began = Clock::now();
    if (depth < 0 || WalkRules::tooDeep(static_cast<std::size_t>(depth))) return std::nullopt;
    struct stat st {};
    auto statAt = calls.statAt ? calls.statAt : Parallel::systemStatAt;
    if (folder >= 0 ? ::fstat(folder, &st) != 0
                    : path.empty() || statAt(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    const unsigned most = threads == 0 ? Parallel::callsInFlight : threads;
    if (threads == 0) threads = availableCpus();

    Parallel::Options options;
    options.exclude = exclude;
    auto walk = std::make_shared<Walk>(st.st_dev, threads, most, calls, depth, options);
    if (folder >= 0 && !walk->anchor(folder)) return std::nullopt;
    walk->consumer.root = std::make_unique<Node>(
        path, true, Classify::folder(Paths::lastPathComponent(path), path, inherited), nullptr);
    Node* root = walk->consumer.root.get();
    const std::int64_t rootBytes = WalkRules::allocatedBytes(st);
    root->size = rootBytes;
    root->mtime = WalkRules::mtimeOf(st);
    root->files = 0;
    if (cancel.isCancelled()) return std::nullopt;
    if (progress) progress(1, 0, path);

    Walk::BatchT start;
    start.subs.push_back({root, 0, st.st_ino});
    const bool whole = Walk::run(walk, std::move(start), cancel, progress, rootBytes);
    if (!whole || cancel.isCancelled()) return std::nullopt;

    ScanResult result;
    result.entries = 1; // the root
    result.folders = 1;
    HardLinks links;
    Arena& arena = root->arena();
    for (auto& w : walk->workers()) {
        result.unreadable += w->unreadable;
        *result.entries += w->entries.load(std::memory_order_relaxed);
        *result.folders += w->folders;
        result.excluded += w->excluded;
        std::move(w->places.begin(), w->places.end(), std::back_inserter(result.places));
        for (auto& big : w->bigFolders) {
            std::size_t count = 0;
            for (const auto& part : big->parts)
                count += part->children.size();
            // Each piece is let go as soon as it is in the folder's array.
            Node** out = big->node->makeChildren(arena, count).data();
            Loose loose;
            WalkRules::Pending counts;
            for (auto& part : big->parts) {
                out = std::copy(part->children.begin(), part->children.end(), out);
                for (const auto& [category, bytes] : part->loose.entries())
                    loose.add(category, bytes);
                counts.join(*part);
                part.reset();
            }
            big->node->loose.assign(arena, loose);
            big->node->takeIn(counts.files, counts.newest);
        }
        w->bigFolders.clear();
        arena.adopt(w->local.arena);
        links.take(w->local.links);
    }
    links.settle();
    WalkRules::finishTree(*root);
    if (cancel.isCancelled()) return std::nullopt;
    result.root = std::move(walk->consumer.root);
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.exclusions = exclude.patterns();
    result.settlePlaces();
    return result;
}

} // namespace

std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress, unsigned threads, const SystemCalls& calls,
                                       std::optional<Category> inherited, const Exclusions& exclude) {
    return walkParallel(path, -1, cancel, progress, threads, calls, inherited, 0, exclude);
}

std::optional<ScanResult> scanParallelAt(int folder, const std::string& path, const CancelFlag& cancel,
                                         const Progress& progress, unsigned threads, const SystemCalls& calls,
                                         std::optional<Category> inherited, int depth,
                                         const Exclusions& exclude) {
    if (folder < 0) return std::nullopt;
    return walkParallel(path, folder, cancel, progress, threads, calls, inherited, depth, exclude);
}

} // namespace tokiro::Scanner

#else

#include <algorithm>
#include <thread>

namespace tokiro::Scanner {

std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress, unsigned, const SystemCalls&,
                                       std::optional<Category> inherited, const Exclusions& exclude) {
    return scanSerial(path, cancel, progress, inherited, exclude);
}

std::optional<ScanResult> scanParallelAt(int folder, const std::string& path, const CancelFlag& cancel,
                                         const Progress& progress, unsigned, const SystemCalls&,
                                         std::optional<Category> inherited, int depth,
                                         const Exclusions& exclude) {
    return scanSerialAt(folder, path, cancel, progress, inherited, depth, exclude);
}

unsigned availableCpus() {
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace tokiro::Scanner

#endif
