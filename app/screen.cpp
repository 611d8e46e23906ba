#include "app/screen.h"

#include "app/memory.h"
#include "scan/rescan.h"
#include "tree/tree.h"

#include <utility>

namespace tokiro {

Screen::Screen(DiskGate& gate, QObject* parent)
    : QObject(parent)
    , gate_(gate)
    , space_(DiskSpace::current()) {
    // A Trash move or any other change of the tree may take visited folders out of it.
    connect(this, &Screen::resultChanged, this, &Screen::visitedChanged);
}

Screen::~Screen() = default;

NodeRef Screen::ref(const Node* node) const {
    if (!node || !shown_) return {};
    return NodeRef(const_cast<Node*>(node), std::weak_ptr<const void>(shown_));
}

bool Screen::owns(const Node* node) const {
    return hasResult() && Tree::attached(node, shown_->result.root.get());
}

DiskSpace Screen::spaceOf(const Target& target) const {
    if (target.kind() == Target::Kind::imported) return DiskSpace{};
    // The volume of the place shown: a folder may sit on a volume of its own.
    return DiskSpace::holding(target.path());
}

void Screen::show(ScanResult result, Summary summary, bool fromRecord, double began) {
    auto shown = std::make_shared<ShownTree>();
    shown->result = std::move(result);
    shown->fromRecord = fromRecord;
    shown->began = began;
    setResult(std::move(shown));
    // Choose before the summary moves in; the first declared category wins a tie.
    std::optional<Category> largest;
    std::int64_t best = 0;
    for (Category c : allCategories) {
        const auto it = summary.totals.find(c);
        const std::int64_t total = it == summary.totals.end() ? 0 : it->second;
        if (!largest || total > best) {
            largest = c;
            best = total;
        }
    }
    setSummary(std::move(summary));
    setFolder(shown_->result.root.get());
    setSelected(nullptr);
    setCategory(largest);
    setSpace(spaceOf(target_));
}

void Screen::setResult(std::shared_ptr<ShownTree> shown) {
    if (shown == shown_) return;
    // Handles into the old tree must not outlive it: the old summary's items and the folder
    // and selection go first, while the old tree still exists.
    if (summary_) {
        summary_.reset();
        emit summaryChanged();
    }
    setFolder(nullptr);
    setSelected(nullptr);
    visited_.clear();
    auto old = std::exchange(shown_, std::move(shown));
    // What the new tree may act on: nothing once no tree is shown, nothing here for another
    // machine's, and a record's names only where the record did not mend them.
    const auto origin = !shown_                                    ? DiskGate::Origin::none
                        : target_.kind() == Target::Kind::imported ? DiskGate::Origin::imported
                        : shown_->fromRecord                       ? DiskGate::Origin::record
                                                                   : DiskGate::Origin::scan;
    gate_.setTree(origin, shown_ ? shown_->result.root.get() : nullptr, shown_ ? shown_->began : 0);
    gate_.setLeftOut(shown_ && shown_->result.excluded > 0);
    emit resultChanged();
    // Freed here unless a job still holds it (a copy held by a job gives back when it goes).
    if (old && old.use_count() == 1) {
        old.reset();
        Memory::giveBack();
    }
}

void Screen::setSummary(std::optional<Summary> summary) {
    if (!summary && !summary_) return;
    summary_ = std::move(summary);
    emit summaryChanged();
}

void Screen::setSpace(const DiskSpace& space) {
    if (space.total == space_.total && space.free == space_.free) return;
    space_ = space;
    emit spaceChanged();
}

void Screen::setTarget(const Target& target) {
    if (target == target_) return;
    target_ = target;
    if (shown_ && target_.kind() == Target::Kind::imported) gate_.setOrigin(DiskGate::Origin::imported);
    emit targetChanged();
}

void Screen::visit(Node* node) {
    if (node && !owns(node)) return;
    if (!folder_ || node == folder_) {
        setFolder(node);
        return;
    }
    // A long walk keeps its recent steps only.
    constexpr std::size_t kept = 100;
    if (visited_.size() == kept) visited_.erase(visited_.begin());
    visited_.push_back(folder_);
    setFolder(node);
    emit visitedChanged();
}

void Screen::setFolder(Node* node) {
    if (node == folder_) return;
    folder_ = node;
    // Rows of another folder are picked no longer; the selection may stay.
    if (picks_.size() > 1) setPicks(selected_ ? std::vector<Node*>{selected_} : std::vector<Node*>{});
    emit folderChanged();
}

void Screen::setSelected(Node* node) {
    anchor_ = node;
    setPicks(node ? std::vector<Node*>{node} : std::vector<Node*>{});
    if (node == selected_) return;
    selected_ = node;
    emit selectedChanged();
}

void Screen::setPicks(std::vector<Node*> picks) {
    if (picks == picks_) return;
    picks_ = std::move(picks);
    emit picksChanged();
}

void Screen::togglePick(Node* node) {
    if (!node || !owns(node)) return;
    std::vector<Node*> picks = picks_;
    if (const auto at = std::ranges::find(picks, node); at != picks.end()) {
        picks.erase(at);
        anchor_ = picks.empty() ? nullptr : picks.back();
        Node* now = anchor_;
        setPicks(std::move(picks));
        if (now != selected_) {
            selected_ = now;
            emit selectedChanged();
        }
        return;
    }
    picks.push_back(node);
    anchor_ = node;
    setPicks(std::move(picks));
    if (node != selected_) {
        selected_ = node;
        emit selectedChanged();
    }
}

void Screen::pickRange(const std::vector<Node*>& nodes, Node* current) {
    std::vector<Node*> picks;
    for (Node* n : nodes)
        if (n && owns(n) && std::ranges::find(picks, n) == picks.end()) picks.push_back(n);
    if (current && !owns(current)) current = nullptr;
    if (!anchor_) anchor_ = current;
    setPicks(std::move(picks));
    if (current != selected_) {
        selected_ = current;
        emit selectedChanged();
    }
}

bool Screen::canGoBack() const {
    if (!hasResult()) return false;
    // Newest first: the last step is nearly always still there, and the check walks its siblings.
    const Node* root = shown_->result.root.get();
    for (auto it = visited_.rbegin(); it != visited_.rend(); ++it)
        if (*it != folder_ && Tree::attached(*it, root)) return true;
    return false;
}

void Screen::back() {
    if (!hasResult()) return;
    const Node* root = shown_->result.root.get();
    while (!visited_.empty()) {
        Node* n = visited_.back();
        visited_.pop_back();
        if (n != folder_ && Tree::attached(n, root)) {
            setFolder(n);
            setSelected(nullptr);
            break;
        }
    }
    emit visitedChanged();
}

void Screen::setTab(int tab) {
    if (tab < 0 || tab > differenceTab || tab == tab_) return;
    tab_ = tab;
    emit tabChanged();
}

void Screen::setCategory(std::optional<Category> category) {
    if (category == category_) return;
    category_ = category;
    // The rows picked were another category's.
    if (picks_.size() > 1) setPicks(selected_ ? std::vector<Node*>{selected_} : std::vector<Node*>{});
    emit categoryChanged();
}

void Screen::setMessage(const QString& message, bool error) {
    if (message == message_ && error == messageIsError_) return;
    message_ = message;
    messageIsError_ = error;
    emit messageChanged();
}

void Screen::patched() {
    // Comparisons and the scan job's copy are of the tree before the change.
    shown_->copy.reset();
    shown_->compared.clear();
    emit resultChanged();
}

void Screen::takeOut(Node* moved) {
    takeOut(std::vector<Node*>{moved});
}

void Screen::takeOut(const std::vector<Node*>& moved) {
    bool any = false;
    for (Node* node : moved) {
        // One inside another that went first is no longer of the tree, and goes with it.
        if (!node || !owns(node)) continue;
        auto owned = Tree::detach(node);
        if (!owned) continue;
        any = true;
        shown_->detached.push_back(std::move(owned));
    }
    if (!any) return;
    patched();
    // Out of what left: the folder to the nearest one still in the tree (a detached node keeps
    // its parent link), the selection to none.
    const Node* root = shown_->result.root.get();
    if (folder_ && !Tree::attached(folder_, root)) {
        Node* up = folder_;
        while (up && !Tree::attached(up, root))
            up = up->parent;
        setFolder(up);
        setSelected(nullptr);
    }
    dropGonePicks();
    setSummary(Summary(*shown_->result.root));
    setSpace(spaceOf(target_));
}

void Screen::dropGonePicks() {
    const Node* root = shown_ ? shown_->result.root.get() : nullptr;
    const auto there = [root](const Node* n) { return root && Tree::attached(n, root); };
    std::vector<Node*> kept;
    for (Node* n : picks_)
        if (there(n)) kept.push_back(n);
    // The selection gone, the last pick still there takes its place.
    Node* selected = selected_ && there(selected_) ? selected_ : kept.empty() ? nullptr : kept.back();
    if (anchor_ && !there(anchor_)) anchor_ = selected;
    setPicks(std::move(kept));
    if (selected != selected_) {
        selected_ = selected;
        emit selectedChanged();
    }
}

void Screen::scanned(std::shared_ptr<const ScanResult> copy) {
    if (!shown_) return;
    shown_->copy = std::move(copy);
    shown_->scanned = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    emit scannedChanged();
}

void Screen::graft(Node& folder, ScanResult fresh, double began) {
    shown_->detached.push_back(Rescan::graft(shown_->result, folder, std::move(fresh)));
    shown_->partial = true;
    gate_.walkedAgain(&folder, began);
    patched();
    const Node* root = shown_->result.root.get();
    if (folder_ && !Tree::attached(folder_, root)) setFolder(&folder);
    dropGonePicks();
    setSummary(Summary(*root));
    setSpace(DiskSpace::holding(target_.path()));
}

} // namespace tokiro
