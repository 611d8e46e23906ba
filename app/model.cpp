/*
 * Joins the controllers into one object for the views: the constructor builds them over shared
 * jobs, gate and screen and wires their signals to the model's own. Calls from the views go down
 * to the controller that owns the state, and its signals tell the views to read the property
 * again. Nodes reach the views as NodeRef handles, which are resolved and checked for null on use,
 * since the tree may have been replaced in between. File actions ask the gate first, and a refusal
 * becomes the screen's message. Opening a record, resetting and stopping folder walks renew the
 * cancel flag held by jobs_, which turns away the outcomes of earlier jobs.
 */
#include "app/model.h"

#include "app/batch_trash.h"
#include "app/memory.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "words/format.h"
#include "words/wording.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <utility>

namespace tokiro {

namespace {

// Groups digits the Japanese way whatever the system's locale, so 1234567 reads 1,234,567. The
// cast names one QLocale overload, because std::int64_t need not be the same type as qlonglong.
QString count(std::int64_t n) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(n));
}

} // namespace

// Members are built in the order the class declares them, and each takes references to earlier
// ones: jobs_ and gate_ read services_, screen_ needs gate_, scans_ needs records_ and settings_.
// Keep declaration and list in step when adding one. Destruction runs in reverse, so a controller
// goes before what it refers to.
Model::Model(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , jobs_(services_.store, this)
    , gate_(services_.confirmation, services_.folderChooser, services_.revealer, services_.trasher,
            services_.desktop)
    , screen_(gate_)
    , records_(jobs_, screen_, services_.confirmation)
    , settings_(services_.settingsFile.isEmpty() ? Settings::defaultFile() : services_.settingsFile)
    , scans_(jobs_, screen_, records_, gate_, settings_)
    , copies_(gate_, screen_)
    , search_(jobs_, screen_) {
    Memory::shareArenas();
    // The views bind the model's properties: the controllers' notifications are the model's.
    connect(&screen_, &Screen::resultChanged, this, &Model::resultChanged);
    connect(&screen_, &Screen::summaryChanged, this, &Model::summaryChanged);
    connect(&screen_, &Screen::spaceChanged, this, &Model::spaceChanged);
    connect(&screen_, &Screen::targetChanged, this, &Model::targetChanged);
    connect(&screen_, &Screen::folderChanged, this, &Model::folderChanged);
    connect(&screen_, &Screen::visitedChanged, this, &Model::visitedChanged);
    connect(&screen_, &Screen::selectedChanged, this, &Model::selectedChanged);
    connect(&screen_, &Screen::tabChanged, this, &Model::tabChanged);
    connect(&screen_, &Screen::categoryChanged, this, &Model::categoryChanged);
    connect(&screen_, &Screen::messageChanged, this, &Model::messageChanged);
    connect(&screen_, &Screen::picksChanged, this, &Model::picksChanged);
    // The status line mixes the result's counts, the walk's time and the current record's date, so
    // three different signals have to refresh it. A new source for statusLine needs a connection
    // here too.
    connect(&screen_, &Screen::resultChanged, this, &Model::statusChanged);
    connect(&screen_, &Screen::scannedChanged, this, &Model::statusChanged);
    connect(&records_, &RecordControl::historyChanged, this, &Model::historyChanged);
    connect(&records_, &RecordControl::currentChanged, this, &Model::currentEntryChanged);
    connect(&records_, &RecordControl::currentChanged, this, &Model::statusChanged);
    connect(&records_, &RecordControl::compareBaseChanged, this, &Model::compareBaseChanged);
    connect(&records_, &RecordControl::changesChanged, this, &Model::changesChanged);
    connect(&records_, &RecordControl::diffNoteChanged, this, &Model::diffNoteChanged);
    connect(&records_, &RecordControl::trendChanged, this, &Model::trendChanged);
    connect(&scans_, &ScanControl::scanningChanged, this, &Model::scanningChanged);
    connect(&scans_, &ScanControl::scannedCountChanged, this, &Model::scannedCountChanged);
    connect(&scans_, &ScanControl::scannedBytesChanged, this, &Model::scannedBytesChanged);
    connect(&scans_, &ScanControl::scannedPathChanged, this, &Model::scannedPathChanged);
    connect(&scans_, &ScanControl::rescanningChanged, this, &Model::rescanningChanged);
    connect(&settings_, &Settings::exclusionsChanged, this, &Model::exclusionsChanged);
    connect(&search_, &SearchControl::readyChanged, this, &Model::searchReadyChanged);
    connect(&search_, &SearchControl::wentTo, this, &Model::wentTo);
}

Model::~Model() = default;

// The flag is renewed before any field is cleared, so a job left from earlier finds its own flag
// cancelled and can't fill the fields again. The fresh flag goes to records_.init, whose
// background work then belongs to the new state.
void Model::init(bool autoload) {
    auto flag = jobs_.renewCancel();
    screen_.setSpace(DiskSpace::current());
    screen_.setResult(nullptr);
    screen_.setSummary(std::nullopt);
    scans_.reset();
    screen_.setTab(0);
    screen_.setCategory(std::nullopt);
    screen_.setFolder(nullptr);
    screen_.setSelected(nullptr);
    screen_.setMessage({});
    screen_.setTarget(Target::wholeDisk());
    records_.init(autoload, std::move(flag));
}

// Takes both arguments by value and moves them on, so the caller's tree is given up here. An
// absent `began` becomes the time of this call; a given 0 passes through as 0.
void Model::apply(ScanResult result, Summary summary, bool fromRecord, std::optional<double> began) {
    screen_.show(std::move(result), std::move(summary), fromRecord, began.value_or(secondsNow()));
}

void Model::leaveResults() {
    screen_.setResult(nullptr);
    screen_.setSummary(std::nullopt);
    // Another machine's disk is unknown; the start screen shows this one's again, as for the
    // whole disk, not the other machine's place.
    if (imported()) {
        screen_.setTarget(Target::wholeDisk());
        screen_.setSpace(DiskSpace::current());
    }
}

// Encodes the name as the file system's bytes, which is the form the std::string overload expects.
void Model::importFile(const QString& path) {
    importFile(QFile::encodeName(path).toStdString());
}

void Model::chooseImport() {
    if (auto path = services_.folderChooser.chooseExport()) importFile(*path);
}

// Renewing the flag cancels what ran before, so the scanning state is put back here rather than
// left to a cancelled job. The old message goes before records_.open, so that one set during the
// call stays.
void Model::open(const HistoryEntry& entry) {
    auto flag = jobs_.renewCancel();
    scans_.setScanning(false);
    screen_.setMessage({});
    records_.open(entry, std::move(flag));
}

// An invalid handle turns into no base at all, which hands the choice back to the records.
void Model::compare(const EntryRef& base) {
    compare(base.valid() ? std::optional<HistoryEntry>(base.entry()) : std::nullopt);
}

void Model::stopRescans() {
    // The flag is not the folder walks' own: open and init renew it as well. Renewing it with no
    // folder walk running could cancel a record being opened.
    if (scans_.rescanning() == 0) return;
    // Their outcomes find the flag cancelled and change nothing; later jobs take a fresh one.
    jobs_.renewCancel();
    screen_.setNotice(toQString(Wording::rescanStopped));
}

QString Model::recordsFolder() const {
    return QString::fromUtf8(Paths::display(store().directory()));
}

// Climbs from the folder shown to the root and collects names, leaving out the root's own. With
// root /home and folder /home/a/b it gathers b, a and reverses them to a, b, the order for walking
// down the new tree. At the root, or without a result, the list is empty. The names are copied, so
// they don't depend on the old tree.
void Model::rescan() {
    std::vector<std::string> within;
    for (const Node* at = screen_.folder(); at && hasResult() && at != result()->root.get(); at = at->parent)
        within.push_back(at->name.str());
    std::reverse(within.begin(), within.end());
    scans_.start(screen_.target(), std::move(within));
}

// The views' moves: a message of an earlier action does not outstay the next one.
void Model::setTab(int tab) {
    if (tab != screen_.tab()) screen_.setMessage({});
    screen_.setTab(tab);
}

// A negative number means no category, matching the -1 that category() returns. The message is
// cleared only on a real change, so a view writing back the same value doesn't wipe it.
void Model::setCategory(int raw) {
    const auto category = raw < 0 ? std::nullopt : categoryFromRaw(raw);
    if (category != screen_.category()) screen_.setMessage({});
    screen_.setCategory(category);
}

// Goes through visit rather than setFolder, the call that init uses for its reset, so that a move
// by the views can be undone with back().
void Model::setFolder(const NodeRef& node) {
    if (node.node() != screen_.folder()) screen_.setMessage({});
    screen_.visit(node.node());
}

// Null clears the selection. A node that isn't in the tree on screen is ignored, leaving selection
// and message as they were.
void Model::setSelected(const NodeRef& node) {
    Node* n = node.node();
    if (n && !screen_.owns(n)) return;
    if (n != screen_.selected()) screen_.setMessage({});
    screen_.setSelected(n);
}

// Handles are resolved in row order, and one whose node is gone becomes a null entry in the list.
void Model::pickRange(const QList<NodeRef>& rows, const NodeRef& current) {
    std::vector<Node*> nodes;
    for (const NodeRef& r : rows)
        nodes.push_back(r.node());
    screen_.pickRange(nodes, current.node());
}

// Compares node addresses, so two items with the same name stay distinct. A dead handle is never
// picked.
bool Model::isPicked(const NodeRef& node) const {
    const Node* n = node.node();
    return n && std::ranges::find(screen_.picks(), n) != screen_.picks().end();
}

QList<NodeRef> Model::picks() const {
    QList<NodeRef> out;
    for (const Node* n : screen_.picks())
        out.append(ref(n));
    return out;
}

// Skips a pick that lies inside another pick, because the outer folder's size already holds it: a
// 10 GB folder picked with a 2 GB file in it gives 10 GB. The `o != n` test keeps an item from
// ruling itself out. Each pick is held against the others, so the cost grows with the square of
// their number.
qint64 Model::pickedBytes() const {
    std::int64_t bytes = 0;
    const auto& picks = screen_.picks();
    for (const Node* n : picks)
        if (std::ranges::none_of(picks, [n](const Node* o) { return o != n && Tree::within(n, o); }))
            bytes = addSizes(bytes, n->size);
    return bytes;
}

void Model::back() {
    // Tested before the move, while the answer still concerns the folder being left; with nowhere
    // to go the message stays.
    if (screen_.canGoBack()) screen_.setMessage({});
    screen_.back();
}

// --- files

namespace {

DiskGate::Action actionOf(Model::FileAction action) {
    switch (action) {
    case Model::FileAction::Trash:
        return DiskGate::Action::trash;
    case Model::FileAction::Reveal:
        return DiskGate::Action::reveal;
    case Model::FileAction::Open:
        return DiskGate::Action::open;
    case Model::FileAction::CopyPath:
        return DiskGate::Action::copyPath;
    case Model::FileAction::Rescan:
        return DiskGate::Action::rescan;
    case Model::FileAction::FindCopies:
        return DiskGate::Action::findCopies;
    }
    // Reached only by a number outside the enum, since each named action returns above.
    return DiskGate::Action::reveal;
}

// An empty string stands for "allowed", so the views can use the text itself as the test.
QString reason(const std::optional<std::string_view>& refused) {
    return refused ? toQString(*refused) : QString();
}

} // namespace

// A handle whose node no longer lives is refused here, before the gate, which needs a real node.
QString Model::refusal(FileAction action, const NodeRef& node) const {
    const Node* n = node.node();
    if (!n) return toQString(Wording::openGone);
    return reason(gate_.refusal(actionOf(action), *n));
}

// A comparison row has a stored path and no node, so the gate is asked by path, and about
// revealing alone.
QString Model::changeRefusal(const ChangeValue& change) const {
    return reason(gate_.refusal(DiskGate::Action::reveal, Paths::plain(change.change().path)));
}

QString Model::placeRefusal(const PlaceValue& place) const {
    return reason(gate_.refusal(DiskGate::Action::reveal, Paths::plain(place.place().path)));
}

void Model::trash(Node* node) {
    if (!node) return;
    // The alert runs a nested event loop in which a finished open or scan may replace the tree:
    // afterwards the node is reached again through a handle that knows whether it still lives.
    const NodeRef handle = ref(node);
    auto outcome = gate_.trash(*node);
    // An item found to be gone is treated like a moved one and leaves the tree too. In the
    // remaining cases the tree stays as it is, and an empty message leaves the current one in
    // place.
    if (!outcome.moved && !outcome.gone) {
        if (!outcome.message.empty()) screen_.setMessage(toQString(outcome.message));
        return;
    }
    screen_.takeOut(handle.node());
    screen_.setNotice(toQString(outcome.message));
}

DiskGate::BatchOutcome Model::trashAll(const std::vector<Node*>& nodes) {
    return trashTogether(gate_, screen_, nodes);
}

// Drops handles that are dead or belong to another tree before the question is asked, so the batch
// counts just items on screen.
void Model::trashAll(const QList<NodeRef>& nodes) {
    std::vector<Node*> list;
    for (const NodeRef& n : nodes)
        if (Node* node = n.node(); node && screen_.owns(node)) list.push_back(node);
    (void)trashAll(list);
}

void Model::reveal(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.reveal(*node)) screen_.setMessage(toQString(*refused));
}

void Model::revealChange(const ChangeValue& change) {
    // Nothing to show once it is gone.
    if (change.change().after <= 0) return;
    // A change names its item by the scanned bytes only when the tree on screen is a scan.
    if (auto refused = gate_.reveal(Paths::plain(change.change().path)))
        screen_.setMessage(toQString(*refused));
}

// Finds the node by walking the stored path down from the root, one name at a time. The root's
// path is matched whole or with a slash after it, so root /home/u does not take /home/u2/x for its
// own. An item with nothing left after the change gives an invalid handle.
NodeRef Model::changeNode(const ChangeValue& change) const {
    const ScanResult* shown = result();
    const std::string& path = change.change().path;
    if (!shown || !shown->root || change.change().after <= 0) return {};
    Node* at = shown->root.get();
    std::string prefix = at->path();
    if (path == prefix) return ref(at);
    if (!prefix.ends_with('/')) prefix += '/';
    if (!path.starts_with(prefix)) return {};
    // With root /home/u and path /home/u/a/b, `from` starts at 8: "a" is 8 to 9, "b" is 10 to 11,
    // then `from` is 12, past the size of 11, and the loop ends. A name without a match makes `at`
    // null, which ends it too. The min turns npos into the path's end for the last name.
    for (std::size_t from = prefix.size(); at && from <= path.size();) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string_view name(path.data() + from, to - from);
        Node* next = nullptr;
        for (Node* c : at->children)
            if (c->name.view() == name) next = c;
        at = next;
        from = to + 1;
    }
    return at ? ref(at) : NodeRef();
}

void Model::chooseFolder() {
    if (auto path = gate_.chooseFolder()) start(Target::folder(*path));
}

void Model::revealPlace(const PlaceValue& place) {
    if (auto refused = gate_.reveal(Paths::plain(place.place().path)))
        screen_.setMessage(toQString(*refused));
}

void Model::openItem(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.open(*node)) screen_.setMessage(toQString(*refused));
}

void Model::copyPath(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.copyPath(*node)) {
        screen_.setMessage(toQString(*refused));
        return;
    }
    // A notice, not a message, so that it isn't drawn as an error. It shows the path in display
    // form.
    screen_.setNotice(toQString(Wording::pathCopied) +
                      QString::fromUtf8(Paths::display(Paths::plain(node->path()))));
}

// Each part is added only when the result knows it, and the join puts separators just between
// those present. Zero unreadable or excluded places are left out as well.
QString Model::statusLine() const {
    if (!hasResult()) return {};
    const ScanResult& r = *result();
    QStringList parts;
    if (r.entries) parts << count(*r.entries) + toQString(Wording::entriesUnit);
    if (r.folders) parts << toQString(Wording::foldersLabel) + count(*r.folders);
    if (r.unreadable >= 1)
        parts << toQString(Wording::unreadableLabel) + count(r.unreadable) +
                     toQString(Wording::unreadableUnit);
    if (r.excluded >= 1)
        parts << toQString(Wording::excludedLabel) + count(r.excluded) + toQString(Wording::unreadableUnit);
    if (r.seconds) parts << toQString(durationText(*r.seconds));
    const double scanned = screen_.shown()->scanned;
    const QString date = when(current() ? current()->date : scanned);
    // Without a current record the date is the walk's own, in seconds since 1970, and 0 or less
    // means it is not known. A record's date needs just a readable text.
    if (!date.isEmpty() && (current() || scanned > 0)) parts << date;
    return parts.join(toQString(Wording::statusSeparator));
}

QList<NodeRef> Model::findByName(const QString& query) const {
    QList<NodeRef> out;
    for (Node* n : search_.find(query))
        out.append(ref(n));
    return out;
}

QStringList Model::exclusions() const {
    QStringList out;
    for (const auto& p : settings_.exclusions())
        out << QString::fromStdString(p);
    return out;
}

// Lists the places the result kept, which can be fewer than its count; unreadableCut tells when.
QList<PlaceValue> Model::unreadablePlaces() const {
    QList<PlaceValue> out;
    if (hasResult())
        for (const auto& p : result()->places)
            out.append(PlaceValue(p));
    return out;
}

// --- reading

qint64 Model::categoryTotal(int raw) const {
    // An unknown raw value, a missing summary and a category without an entry all give 0, so the
    // caller can't tell them apart.
    const auto c = categoryFromRaw(raw);
    if (!c || !summary()) return 0;
    const auto it = summary()->totals.find(*c);
    return it == summary()->totals.end() ? 0 : it->second;
}

QList<NodeRef> Model::categoryItems(int raw) const {
    QList<NodeRef> out;
    const auto c = categoryFromRaw(raw);
    // The items point into the tree, so a summary alone isn't enough. leaveResults drops the
    // result before the summary, and a view reading in between must get an empty list.
    if (!c || !summary() || !hasResult()) return out;
    const auto it = summary()->items.find(*c);
    if (it == summary()->items.end()) return out;
    for (const Node* n : it->second)
        out.append(ref(n));
    return out;
}

QList<EntryRef> Model::history() const {
    QList<EntryRef> out;
    for (const auto& e : historyEntries())
        out.append(EntryRef(e));
    return out;
}

// Gives an empty list both when nothing was computed and when nothing changed; hasChanges tells
// the two apart.
QList<ChangeValue> Model::changes() const {
    QList<ChangeValue> out;
    if (changeList())
        for (const auto& c : *changeList())
            out.append(ChangeValue(c));
    return out;
}

} // namespace tokiro
