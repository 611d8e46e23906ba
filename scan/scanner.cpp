#include "scan/scanner.h"

#include "scan/classify.h"
#include "scan/paths.h"
#include "scan/walk_rules.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fts.h>
#include <sys/stat.h>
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
                                     const Progress& progress, std::optional<Category> inherited) {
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
    auto unreadableAt = [&](const FTSENT* e) {
        ++unreadable;
        ScanResult::keepPlace(places, {e->fts_path, e->fts_errno});
    };
    std::int64_t entries = 0;
    std::int64_t folders = 0;
    std::int64_t bytes = 0;
    std::unordered_set<ino_t> linked;
    bool reported = false;
    Clock::time_point lastProgress{};

    while (FTSENT* e = fts_read(walk.fts)) {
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
            unreadableAt(e);
            // The walk reported this folder before its contents and sends no after-contents
            // entry for it: pop it here instead.
            // The entry is the very one that entered the folder; matching it, rather than its
            // path text, also holds for a root spelled with extra slashes.
            if (!stack.empty() && entered.back() == e) close();
            continue;
        case FTS_ERR:
        case FTS_NS:
            unreadableAt(e);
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
            // fts lists in pre-order, so the first sighting of a linked file is the one kept.
            if (WalkRules::isHeldBack(*st) && !linked.insert(st->st_ino).second) continue;
            bytes += allocated;
            if (!parent) return std::nullopt; // the scanned path is not a folder
            std::string name = Paths::lastPathComponent(p);
            const auto f = WalkRules::file(*parent, name, *st);
            auto& into = pending[stack.size() - 1];
            WalkRules::place(*arena, *parent, into.children, into.loose, name, f);
            continue;
        }

#ifdef __APPLE__
        if (st->st_flags & SF_DATALESS) fts_set(walk.fts, e, FTS_SKIP);
#endif
        std::string base = Paths::lastPathComponent(p);
        Node* node;
        if (parent) {
            node = WalkRules::addFolder(*arena, *parent, pending[stack.size() - 1].children, base, p, *st);
        } else {
            if (root) continue; // one root per walk
            auto category = Classify::folder(base, p, inherited);
            root = std::make_unique<Node>(e->fts_level == 0 ? path : base, true, category, nullptr);
            node = root.get();
            node->size = allocated;
            arena = &root->arena();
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
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    result.places = std::move(places);
    result.settlePlaces();
    return result;
}

std::optional<ScanResult> scan(const std::string& path, const CancelFlag& cancel, const Progress& progress,
                               std::optional<Category> inherited) {
#ifdef __linux__
    return scanParallel(path, cancel, progress, 0, {}, inherited);
#else
    return scanSerial(path, cancel, progress, inherited);
#endif
}

} // namespace tokiro::Scanner
