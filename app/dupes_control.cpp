/*
 * Finds files with the same content below a folder, lets one copy per group be kept, and moves the
 * other copies to the Trash. find() hands a tree copy that nobody patches to a pool thread; the
 * outcome comes back through outbox_ to show(), which matches it against the live tree, and
 * applyRule() then picks the copy to keep. trashRest() moves what going() selects and rebuilds the
 * groups from what is left. cancel_ identifies the running search: a posted result carrying
 * another flag is dropped.
 */
#include "app/dupes_control.h"

#include "app/batch_trash.h"
#include "app/handover.h"
#include "dupes/finder.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "words/format.h"
#include "words/wording.h"

#include <QThreadPool>
#include <QVariantMap>
#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace tokiro {

namespace {

QString said(std::string_view text) {
    return toQString(text);
}

QString sizeText(std::int64_t bytes) {
    return QString::fromStdString(tokiro::format(bytes));
}

// Uses lstat, so a symbolic link gives its own time, not its target's. A file that cannot be read
// gives 0, the same value as 1 January 1970.
std::int64_t modifiedOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
#ifdef __APPLE__
    return static_cast<std::int64_t>(st.st_mtimespec.tv_sec);
#else
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
#endif
}

// The node `path` names below `folder`, whose path is `folderPath` (itself for that path); null
// when the tree holds none.
template <class N> N* nodeAt(N* folder, const std::string& folderPath, const std::string& path) {
    if (path == folderPath) return folder;
    // The separator check keeps a sibling with a longer name out: for folder "/a/b", the path
    // "/a/bc/d" starts with the same text but has 'c' where '/' must stand.
    if (path.size() <= folderPath.size() + 1 || !path.starts_with(folderPath) ||
        path[folderPath.size()] != '/')
        return nullptr;
    N* at = folder;
    std::size_t from = folderPath.size() + 1;
    // Takes one path component per turn. For folder "/a/b" and path "/a/b/c/d", `from` goes 5, 7,
    // 9: "c", then "d", then past the length of 8, which ends the loop. A missing component makes
    // `at` null and ends it early.
    while (at && from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view part(path.data() + from, slash - from);
        Node* next = nullptr;
        for (Node* c : at->children)
            if (c->name == part) next = c;
        at = next;
        from = slash + 1;
    }
    return at;
}

// Keeps the order of g.copies, so the index Dupes::keeper() returns can be used directly as
// `kept`. Each copy needs at least one path; only the first is passed on.
std::vector<Dupes::Copy> copiesOf(const CopyGroup& g) {
    std::vector<Dupes::Copy> out;
    for (const auto& c : g.copies)
        out.push_back({c.paths.front(), c.modified});
    return out;
}

// The single test for what would be moved. The list marks, goingCount(), goingBytes() and
// trashRest() all use it, so what is shown and what is moved follow the same rule.
bool going(const CopyGroup& g, std::size_t i) {
    return g.left.empty() && i != g.kept && g.copies[i].refusal.empty();
}

QString described(const CopyGroup& g) {
    return said(Wording::copiesGroupFrees) + sizeText(g.frees) + said(Wording::copiesEach) +
           sizeText(g.length) + said(Wording::statusSeparator) + QString::number(g.copies.size()) +
           said(Wording::copiesCount);
}

} // namespace

// What the worker hands to the main thread. modified[g][f] belongs to result.groups[g].files[f],
// and show() reads both with the same indexes, so neither may be reordered alone.
struct DupesControl::Found {
    Dupes::Result result;
    std::vector<std::vector<std::int64_t>> modified; // per group, per file
};

// --- list

QVariant CopyGroupList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const CopyGroup& g = groups_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case freesRole:
        return QVariant::fromValue<qint64>(g.frees);
    case lengthRole:
        return QVariant::fromValue<qint64>(g.length);
    case keptRole:
        return static_cast<int>(g.kept);
    case leftRole:
        return QString::fromStdString(g.left);
    case describedRole:
        return described(g);
    case spokenRole: {
        QStringList parts{described(g)};
        if (!g.left.empty()) parts << QString::fromStdString(g.left);
        for (std::size_t i = 0; i < g.copies.size(); ++i) {
            const CopyEntry& c = g.copies[i];
            // A copy that is neither kept nor going is marked with its refusal. In a group that
            // stays as it is, this can be empty for a copy the Trash would have taken.
            const QString mark = i == g.kept   ? said(Wording::keepMark)
                                 : going(g, i) ? said(Wording::goesMark)
                                               : QString::fromStdString(c.refusal);
            parts << mark + " " + QString::fromUtf8(Paths::display(c.paths.front()));
        }
        return parts.join(said(Wording::batchSeparator));
    }
    case copiesRole: {
        QVariantList out;
        for (std::size_t i = 0; i < g.copies.size(); ++i) {
            const CopyEntry& c = g.copies[i];
            QVariantMap m;
            QStringList shown;
            for (const auto& p : c.paths)
                shown << QString::fromUtf8(Paths::display(p));
            m["path"] = shown.join("\n");
            m["date"] = dateText(dateOf(static_cast<double>(c.modified)), true);
            // show() drops copies without nodes, so front() is valid here, but the node behind the
            // handle may be gone since; the category is then -1.
            const Node* node = c.nodes.front().node();
            m["category"] = node && node->category ? id(*node->category) : -1;
            m["kept"] = i == g.kept;
            m["going"] = going(g, i);
            m["why"] = QString::fromStdString(c.refusal);
            // More links than known paths, such as 3 links and 2 paths, means the file has another
            // name not listed here. That note takes precedence over the one on shared blocks.
            m["note"] = c.links > c.paths.size()  ? said(Wording::copiesLinkedNote)
                        : c.sharesBlocksWith >= 0 ? said(Wording::copiesSharedNote)
                                                  : QString();
            out.append(m);
        }
        return out;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CopyGroupList::roleNames() const {
    return {{freesRole, "frees"}, {lengthRole, "length"},       {copiesRole, "copies"}, {keptRole, "kept"},
            {leftRole, "held"},   {describedRole, "described"}, {spokenRole, "spoken"}};
}

void CopyGroupList::reset(std::vector<CopyGroup> groups) {
    // Taken before the swap, so that countChanged is emitted only when the number of groups really
    // differs.
    const int before = count();
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
    if (count() != before) emit countChanged();
}

void CopyGroupList::touched(int row) {
    emit dataChanged(index(row), index(row));
}

// --- control

DupesControl::DupesControl(DiskGate& gate, Screen& screen, QObject* parent)
    : QObject(parent)
    , gate_(gate)
    , screen_(screen) {
    connect(&screen_, &Screen::resultChanged, this, &DupesControl::treeChanged);
}

// The running job is not waited for. It holds its own reference to the outbox and uses `this` only
// inside what it posts, so closing the outbox is what keeps a late post from reaching a destroyed
// object.
DupesControl::~DupesControl() {
    if (cancel_) cancel_->cancel();
    outbox_->close();
}

// Compares the tree noted by find() with the one on screen by identity. tree_ is weak, so the
// results do not keep a replaced tree alive.
void DupesControl::treeChanged() {
    // A Trash move patches the same tree: what was found still holds for what is left.
    if (!shown_ || tree_.lock() == screen_.shown()) return;
    close();
}

void DupesControl::find(Node* folder) {
    if (!folder || !screen_.owns(folder)) return;
    // Asked before anything is reset: a refused folder leaves the earlier search or its results as
    // they were.
    if (auto refused = gate_.refusal(DiskGate::Action::findCopies, *folder)) {
        screen_.setMessage(said(*refused));
        return;
    }
    stop();
    folderPath_ = Paths::plain(folder->path());
    folderTitle_ = QString::fromUtf8(Paths::display(folderPath_));
    tree_ = screen_.shown();
    list_.reset({});
    places_.clear();
    unreadable_ = changed_ = 0;
    folders_.clear();
    // rule_ is not reset and may now point past the emptied list. show() brings it back into range
    // before applyRule() uses it as an index.
    folderPaths_.clear();
    shown_ = true;
    emit shownChanged();
    emit groupsChanged();
    setSearching(true);
    setProgress(said(Wording::findingCopies));

    // The search reads a tree nobody patches meanwhile: the scan job's copy while it still is the
    // tree on screen (no copy to make here), else a copy of the folder made now, its root named by
    // the whole path so that its paths are the disk's.
    std::shared_ptr<const Node> copy;
    if (const auto& kept = screen_.shown()->copy; kept && kept->root) {
        // The pointer made here refers to the subfolder but shares ownership of the whole kept
        // copy, so the nodes stay alive for as long as the job reads them.
        if (const Node* at = nodeAt(static_cast<const Node*>(kept->root.get()),
                                    Paths::plain(kept->root->path()), folderPath_))
            copy = std::shared_ptr<const Node>(kept, at);
    }
    // Also reached when a kept copy exists but does not hold this folder.
    if (!copy) {
        std::shared_ptr<Node> made(Tree::clone(*folder));
        made->rename(folderPath_);
        copy = std::move(made);
    }
    // Each search gets a flag of its own. The job polls it to stop, and its address tells this
    // search's posts from those of any other.
    auto flag = std::make_shared<CancelFlag>();
    cancel_ = flag;
    // The folder may leave the tree while the files are read, so the job carries a handle, which
    // is resolved again on the main thread, and not the raw pointer.
    const NodeRef handle = screen_.ref(folder);
    launch(*QThreadPool::globalInstance(), [this, outbox = outbox_, copy, flag, handle] {
        auto progress = [this, &outbox, flag](std::int64_t read, std::int64_t toRead) {
            outbox->post([this, flag, read, toRead] {
                // A post may already be queued when the search is stopped, which the flag shows,
                // or when it has finished, which shows as cancel_ no longer being this flag.
                if (flag->isCancelled() || flag != cancel_) return;
                setProgress(said(Wording::findingCopies) + sizeText(read) + said(Wording::bytesOfBytes) +
                            sizeText(toRead));
            });
        };
        auto result = Dupes::find(*copy, *flag, progress);
        // Shared, so that copying the posted lambda copies a pointer and not all the groups. An
        // empty optional means the search returned no result.
        auto found = std::make_shared<std::optional<Found>>();
        if (result) {
            Found f{std::move(*result), {}};
            // The dates are read here, on the worker, so that the main thread does not wait for
            // the disk once per file.
            for (const auto& g : f.result.groups) {
                f.modified.emplace_back();
                for (const auto& file : g.files)
                    f.modified.back().push_back(modifiedOf(file.paths.front()));
            }
            found->emplace(std::move(f));
        }
        outbox->post([this, flag, found, handle] {
            if (flag->isCancelled() || flag != cancel_) return;
            cancel_.reset();
            setSearching(false);
            Node* folder = handle.node();
            if (!*found || !folder || !screen_.owns(folder)) {
                setProgress({});
                return;
            }
            show(std::move(**found), folder);
        });
    });
}

void DupesControl::show(Found found, Node* folder) {
    std::vector<CopyGroup> groups;
    // Ordered by path, which decides ties in the stable sort below: with /a:2, /b:5 and /c:2 the
    // order becomes /b, /a, /c.
    std::map<std::string, int> folders;
    for (std::size_t gi = 0; gi < found.result.groups.size(); ++gi) {
        const Dupes::Group& g = found.result.groups[gi];
        CopyGroup out{g.length, g.frees, {}, 0, false, {}};
        for (std::size_t fi = 0; fi < g.files.size(); ++fi) {
            const Dupes::File& f = g.files[fi];
            CopyEntry c;
            for (const auto& p : f.paths)
                c.paths.push_back(Paths::plain(p));
            c.modified = found.modified[gi][fi];
            c.links = f.links;
            c.sharesBlocksWith = f.sharesBlocksWith;
            for (const auto& p : c.paths) {
                Node* n = nodeAt(folder, folderPath_, p);
                // The path stays in c.paths although it gets no handle, so nodes can be shorter
                // than paths and their indexes need not match.
                if (!n) continue;
                c.nodes.push_back(screen_.ref(n));
                // One refused name is enough to hold back the whole copy; the first reason met is
                // the one kept.
                if (auto refused = gate_.refusal(DiskGate::Action::trash, *n); refused && c.refusal.empty())
                    c.refusal = std::string(*refused);
            }
            if (c.nodes.empty()) continue; // taken out of the tree while it was read
            // Counts copies, not names: a copy with several paths counts once, for the folder of
            // its first path.
            ++folders[Paths::parentPath(c.paths.front())];
            out.copies.push_back(std::move(c));
        }
        if (out.copies.size() < 2) continue;
        // The group is held when at most one copy could go: 2 refused of 3 gives 2 + 1 >= 3, so it
        // stays as it is; 2 refused of 4 gives 3 >= 4, which is false, so it stays open.
        const auto refused =
            std::ranges::count_if(out.copies, [](const CopyEntry& c) { return !c.refusal.empty(); });
        // Each refused copy tells its own reason.
        if (refused + 1 >= static_cast<std::ptrdiff_t>(out.copies.size())) out.left = Wording::copiesLeft;
        groups.push_back(std::move(out));
    }
    // The folders holding the most copies first, a few of them.
    std::vector<std::pair<std::string, int>> byCount(folders.begin(), folders.end());
    std::ranges::stable_sort(byCount, [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr std::size_t offered = 12;
    for (std::size_t i = 0; i < byCount.size() && i < offered; ++i) {
        folderPaths_.push_back(byCount[i].first);
        folders_ << said(Wording::keepInFolder) + QString::fromUtf8(Paths::display(byCount[i].first));
    }
    unreadable_ = found.result.unreadable;
    changed_ = found.result.changed;
    places_ = std::move(found.result.places);
    // Rules 0 to 2 are fixed; from 3 on they index folderPaths_. With two folders the highest is
    // 4, so a rule of 5 left from an earlier search falls back to 0. This must come before
    // applyRule(), which does not check the range.
    if (rule_ >= 3 + static_cast<int>(folderPaths_.size())) {
        rule_ = 0;
        emit ruleChanged();
    }
    list_.reset(std::move(groups));
    // Comes after the list and the counters are set, because it edits the groups in place and its
    // groupsChanged() makes the summary, notes and rules be read again.
    applyRule();
    setProgress({});
}

void DupesControl::applyRule() {
    const Dupes::Keep rule = rule_ == 0   ? Dupes::Keep::oldest
                             : rule_ == 1 ? Dupes::Keep::newest
                             : rule_ == 2 ? Dupes::Keep::shortestPath
                                          : Dupes::Keep::inFolder;
    const std::string folder = rule_ >= 3 ? folderPaths_[static_cast<std::size_t>(rule_ - 3)] : std::string();
    // edit() bypasses the model's signals, so each group whose kept copy changes has to be
    // reported with touched().
    auto& groups = list_.edit();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].chosen) continue;
        const std::size_t kept = Dupes::keeper(copiesOf(groups[i]), rule, folder);
        if (kept == groups[i].kept) continue;
        groups[i].kept = kept;
        list_.touched(static_cast<int>(i));
    }
    emit groupsChanged();
}

void DupesControl::setRule(int rule) {
    if (rule < 0 || rule >= 3 + static_cast<int>(folderPaths_.size()) || rule == rule_) return;
    rule_ = rule;
    emit ruleChanged();
    applyRule();
}

void DupesControl::keep(int group, int copy) {
    auto& groups = list_.edit();
    if (group < 0 || group >= static_cast<int>(groups.size())) return;
    CopyGroup& g = groups[static_cast<std::size_t>(group)];
    if (copy < 0 || copy >= static_cast<int>(g.copies.size())) return;
    g.kept = static_cast<std::size_t>(copy);
    // Set even when the copy was already the kept one, so choosing it again pins it against later
    // rule changes.
    g.chosen = true;
    list_.touched(group);
    emit groupsChanged();
}

void DupesControl::step(int group, int delta) {
    const auto& groups = list_.groups();
    if (group < 0 || group >= static_cast<int>(groups.size())) return;
    const CopyGroup& g = groups[static_cast<std::size_t>(group)];
    if (!g.left.empty()) return;
    const int n = static_cast<int>(g.copies.size());
    // In C++ the remainder takes the sign of the dividend, hence the second round: with 3 copies,
    // kept 0 and delta -1, -1 % 3 is -1, plus 3 is 2, so the last copy is kept.
    keep(group, ((static_cast<int>(g.kept) + delta) % n + n) % n);
}

// Leaves the list up with a message that the search was stopped. With no search running it does
// nothing, so finished results are untouched.
void DupesControl::stop() {
    if (!cancel_) return;
    cancel_->cancel();
    cancel_.reset();
    setSearching(false);
    setProgress(said(Wording::copiesStopped));
}

void DupesControl::close() {
    // Does not go through stop(), which would leave its "stopped" message as the progress text.
    if (cancel_) cancel_->cancel();
    cancel_.reset();
    setSearching(false);
    setProgress({});
    list_.reset({});
    places_.clear();
    tree_.reset();
    if (!shown_) return;
    shown_ = false;
    emit shownChanged();
    emit groupsChanged();
}

void DupesControl::trashRest() {
    if (searching_) return;
    std::vector<Node*> nodes;
    for (const auto& g : list_.groups())
        for (std::size_t i = 0; i < g.copies.size(); ++i)
            if (going(g, i))
                for (const auto& ref : g.copies[i].nodes)
                    if (Node* n = ref.node(); n && screen_.owns(n)) nodes.push_back(n);
    if (nodes.empty()) return;
    // Each name of a copy is passed as a node of its own. The groups are read from the list again
    // after this call, not held across it.
    const auto outcome = trashTogether(gate_, screen_, nodes);
    if (!outcome.confirmed) return;
    // What left the tree leaves its group; a group of one is no group.
    std::vector<CopyGroup> groups = list_.groups();
    for (auto& g : groups) {
        // Maps old indexes to new ones, -1 for a copy that left. If copy 1 of 4 goes, this is {0,
        // -1, 1, 2}: a copy that shared blocks with 2 now points to 1, and one that shared with 1
        // points to none.
        std::vector<int> renumbered(g.copies.size(), -1);
        std::vector<CopyEntry> kept;
        const CopyEntry* keptCopy = g.kept < g.copies.size() ? &g.copies[g.kept] : nullptr;
        std::size_t newKept = 0;
        for (std::size_t i = 0; i < g.copies.size(); ++i) {
            // A copy stays as long as any of its names is still in the tree, so one moved only in
            // part remains in its group.
            const bool stays = std::ranges::any_of(
                g.copies[i].nodes, [this](const NodeRef& r) { return r.node() && screen_.owns(r.node()); });
            if (!stays) continue;
            if (&g.copies[i] == keptCopy) newKept = kept.size();
            renumbered[i] = static_cast<int>(kept.size());
            kept.push_back(g.copies[i]);
        }
        // Runs only once the map is complete, since a copy may refer to one that comes after it.
        for (auto& c : kept)
            c.sharesBlocksWith =
                c.sharesBlocksWith < 0 ? -1 : renumbered[static_cast<std::size_t>(c.sharesBlocksWith)];
        g.copies = std::move(kept);
        g.kept = newKept;
        Dupes::Group figure{g.length, {}, 0};
        for (const auto& c : g.copies)
            figure.files.push_back({c.paths, c.links, c.sharesBlocksWith});
        g.frees = g.copies.size() >= 2 ? Dupes::freedBy(figure) : 0;
    }
    // When every other copy was moved, only the kept one is left, and its group goes from the list
    // here.
    std::erase_if(groups, [](const CopyGroup& g) { return g.copies.size() < 2; });
    // The savings were just recomputed, so the order by largest saving has to be restored; equal
    // ones keep their places.
    std::ranges::stable_sort(groups,
                             [](const CopyGroup& a, const CopyGroup& b) { return a.frees > b.frees; });
    list_.reset(std::move(groups));
    emit groupsChanged();
}

// Signals only a real change, so callers such as close() can set the value without checking it
// first.
void DupesControl::setSearching(bool value) {
    if (value == searching_) return;
    searching_ = value;
    emit searchingChanged();
}

void DupesControl::setProgress(const QString& text) {
    if (text == progress_) return;
    progress_ = text;
    emit progressChanged();
}

QString DupesControl::summary() const {
    if (!shown_ || searching_) return {};
    const auto& groups = list_.groups();
    if (groups.empty()) return said(Wording::copiesNone);
    std::int64_t frees = 0;
    for (const auto& g : groups)
        frees = addSizes(frees, g.frees);
    return said(Wording::copyGroups) + QString::number(groups.size()) + said(Wording::groupsUnit) +
           said(Wording::copiesWouldFree) + sizeText(frees) + said(Wording::freedUnit);
}

QString DupesControl::notes() const {
    QStringList parts;
    if (unreadable_ > 0)
        parts << said(Wording::copiesUnreadableNote) + QString::number(unreadable_) +
                     said(Wording::itemsUnit);
    if (changed_ > 0)
        parts << said(Wording::copiesChangedNote) + QString::number(changed_) + said(Wording::itemsUnit);
    return parts.join(said(Wording::statusSeparator));
}

QList<PlaceValue> DupesControl::unreadablePlaces() const {
    QList<PlaceValue> out;
    for (const auto& p : places_)
        out.append(PlaceValue(p));
    return out;
}

// The position in this list is the value setRule() takes, so the order must match applyRule(), and
// folders_ must stay parallel to folderPaths_.
QStringList DupesControl::rules() const {
    return QStringList{said(Wording::keepOldest), said(Wording::keepNewest), said(Wording::keepShortest)} +
           folders_;
}

// Counts copies, so a file with two names adds 1 here although trashRest() passes on both names.
int DupesControl::goingCount() const {
    int n = 0;
    for (const auto& g : list_.groups())
        for (std::size_t i = 0; i < g.copies.size(); ++i)
            n += going(g, i) ? 1 : 0;
    return n;
}

// Adds the full length for each copy that goes: three copies of 4 MB with one kept give 8 MB.
// Blocks or links shared with other files are not deducted.
qint64 DupesControl::goingBytes() const {
    std::int64_t bytes = 0;
    for (const auto& g : list_.groups())
        for (std::size_t i = 0; i < g.copies.size(); ++i)
            if (going(g, i)) bytes = addSizes(bytes, g.length);
    return bytes;
}

} // namespace tokiro
