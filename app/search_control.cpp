#include "app/search_control.h"

#include "app/handover.h"

#include <QThreadPool>

namespace tokiro {

SearchControl::SearchControl(RecordJobs& jobs, Screen& screen, QObject* parent)
    : QObject(parent)
    , jobs_(jobs)
    , screen_(screen) {
    connect(&screen_, &Screen::resultChanged, this, &SearchControl::rebuild);
}

void SearchControl::rebuild() {
    const int token = ++token_;
    const auto& shown = screen_.shown();
    // An index of another tree names nodes that may be freed: it goes at once.
    if (index_ && (!shown || indexed_.lock() != shown)) {
        index_.reset();
        indexed_.reset();
        emit readyChanged();
    }
    if (!shown || !shown->result.root) return;
    // Taken here, where the tree is patched; the job folds copies of the names and holds no
    // part of the tree, which may be replaced and freed meanwhile.
    auto names = std::make_shared<const NameIndex::Names>(NameIndex::gather(*shown->result.root));
    std::weak_ptr<ShownTree> of = shown;
    launch(*QThreadPool::globalInstance(), [this, outbox = jobs_.outbox(), names, of, token] {
        auto index = std::make_shared<const NameIndex>(*names);
        outbox->post([this, index, token, of] {
            const auto still = of.lock();
            if (token != token_ || !still || still != screen_.shown()) return;
            const bool was = ready();
            index_ = index;
            indexed_ = of;
            if (!was) emit readyChanged();
        });
    });
}

std::vector<Node*> SearchControl::find(const QString& query) const {
    if (!index_) return {};
    auto found = index_->find(query, limit, [this](const Node* n) { return screen_.owns(n); });
    // Sizes as they are now: a Trash move below an item since the index was made shrank it.
    std::stable_sort(found.begin(), found.end(),
                     [](const Node* a, const Node* b) { return a->size > b->size; });
    return found;
}

void SearchControl::goTo(Node* node) {
    if (!node || !screen_.owns(node)) return;
    Node* folder = node->parent ? node->parent : node;
    screen_.visit(folder);
    screen_.setSelected(node == folder ? nullptr : node);
    screen_.setTab(1);
    emit wentTo();
}

} // namespace tokiro
