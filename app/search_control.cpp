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
    if (!shown || !shown->result.root) {
        if (index_) {
            index_.reset();
            emit readyChanged();
        }
        return;
    }
    // Taken here, where the tree is patched: the job reads only the names, which stay as they
    // are while it keeps the tree alive.
    auto entries = std::make_shared<std::vector<NameIndex::Entry>>(NameIndex::gather(*shown->result.root));
    launch(*QThreadPool::globalInstance(), [this, outbox = jobs_.outbox(), entries, keep = shown, token] {
        auto index = std::make_shared<const NameIndex>(*entries);
        outbox->post([this, index, token, keep] {
            if (token != token_ || keep != screen_.shown()) return;
            const bool was = ready();
            index_ = index;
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
}

} // namespace tokiro
