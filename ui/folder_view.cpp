/*
 * Works out the folder tab's list: the children to show and their order, the size they leave over,
 * the breadcrumbs and the row colours. The functions in FolderList compute these from the tree,
 * and FolderView keeps the results, rebuilding them in refresh when the model's folder, result or
 * target changes or another sort is chosen. Going to a folder takes the other direction: go and up
 * only change the model, whose signal leads back to refresh.
 */
#include "ui/folder_view.h"

#include "tree/paths.h"
#include "tree/sizes.h"
#include "tree/summary.h"
#include "ui/category_charts.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace tokiro::ui {

namespace FolderList {

std::vector<const Node*> listed(const Node& folder, std::size_t limit) {
    // Only the rows shown are kept: a folder of millions of children costs one pass on the GUI
    // thread, not a copy and a sort of them all.
    Largest rows(limit);
    for (const auto& c : folder.children)
        rows.offer(c);
    return std::move(rows).nodes();
}

// Sorts positions instead of nodes, and only as far as the limit. partial_sort is not stable, so
// the position itself settles ties: sizes 5, 9, 5 give positions 1, 0, 2 descending and 0, 2, 1
// ascending. The natural size order takes the single pass above instead.
std::vector<const Node*> listed(const Node& folder, ListOrder::Order order, std::size_t limit) {
    if (order == ListOrder::natural(ListOrder::bySize)) return listed(folder, limit);
    const std::size_t n = folder.children.size();
    std::vector<std::size_t> at(n);
    std::iota(at.begin(), at.end(), std::size_t{0});
    const std::size_t kept = std::min(limit, n);
    auto byKey = [&](auto key) {
        // Ties keep the tree's order in either direction, so only the key's comparison turns.
        std::partial_sort(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(kept), at.end(),
                          [&](std::size_t a, std::size_t b) {
                              const auto ka = key(folder.children[a]), kb = key(folder.children[b]);
                              if (ka != kb) return order.descending ? kb < ka : ka < kb;
                              return a < b;
                          });
    };
    switch (order.column) {
    case ListOrder::byName: {
        // Numeric mode puts "file2" before "file10", where a plain comparison would do the
        // opposite.
        QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Converted once up front, as the sort compares the same name many times. The names are
        // indexed by position in the tree, like `at`.
        std::vector<QString> names;
        names.reserve(n);
        for (const Node* c : folder.children)
            names.push_back(QString::fromUtf8(Paths::lastPathComponent(c->name)));
        std::partial_sort(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(kept), at.end(),
                          [&](std::size_t a, std::size_t b) {
                              const int c = collator.compare(names[a], names[b]);
                              if (c != 0) return order.descending ? c > 0 : c < 0;
                              return a < b;
                          });
        break;
    }
    case ListOrder::bySize:
        byKey([](const Node* c) { return c->size; });
        break;
    case ListOrder::byFiles:
        // Files, and folders without a count, get -1, which ranks them below an empty folder's 0:
        // last when descending, first when ascending.
        byKey([](const Node* c) {
            return c->isDirectory && c->files != noCount ? std::int64_t{c->files} : std::int64_t{-1};
        });
        break;
    default:
        byKey([](const Node* c) { return c->mtime; });
        break;
    }
    std::vector<const Node*> out;
    out.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        out.push_back(folder.children[at[i]]);
    return out;
}

// The size the rows do not account for, such as children cut off by the limit: a folder of 100
// with rows of 60 and 25 leaves 15.
std::int64_t rest(const Node& folder, const std::vector<const Node*>& listed) {
    std::int64_t shown = 0;
    for (const Node* n : listed)
        shown = addSizes(shown, n->size);
    return subtractSizes(folder.size, shown);
}

// At least 1 even when the rows are all of size 0, so the result can be divided by.
std::int64_t largest(const std::vector<const Node*>& listed) {
    std::int64_t most = 1;
    for (const Node* n : listed)
        most = std::max(most, n->size);
    return listed.empty() ? 1 : most;
}

// Collected from the folder upwards and then reversed, so the root comes first and the current
// folder last.
std::vector<const Node*> crumbs(const Node& current) {
    std::vector<const Node*> chain;
    for (const Node* n = &current; n; n = n->parent)
        chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::unordered_map<const Node*, Sunburst::Rgb> rowColors(const std::vector<Sunburst::Arc>& arcs) {
    std::unordered_map<const Node*, Sunburst::Rgb> out;
    for (const auto& a : arcs)
        if (a.level == 1 && a.node) out[a.node] = a.color;
    return out;
}

} // namespace FolderList

FolderView::FolderView(QObject* parent)
    : QObject(parent)
    , children_(new NodeList(this))
    , order_(ListOrder::remembered()) {}

// The same column again turns the direction; another one starts in its natural order. A column out
// of range is refused here because `listed` would sort it by mtime. The order is set before
// refresh, which reads it.
void FolderView::sortBy(int column) {
    if (column < 0 || column >= ListOrder::columnCount) return;
    order_ =
        column == order_.column ? ListOrder::Order{column, !order_.descending} : ListOrder::natural(column);
    // Not remembered is no failure worth a word: the list is sorted all the same.
    ListOrder::remember(order_);
    emit sortChanged();
    refresh();
}

void FolderView::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &Model::folderChanged, this, &FolderView::refresh);
        connect(model_, &Model::resultChanged, this, &FolderView::refresh);
        connect(model_, &Model::targetChanged, this, &FolderView::refresh);
        // The selection affects only its size text, so it does not rebuild the list.
        connect(model_, &Model::selectedChanged, this, &FolderView::selectedSizeChanged);
    }
    emit modelChanged();
    refresh();
}

void FolderView::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
    // Only the colours depend on the look, so the rows stay as they are.
    children_->recolor(rowColors());
}

// The ring's colours for the listed rows: the first ring of the layout it draws for this folder.
QList<QColor> FolderView::rowColors() const {
    QList<QColor> out;
    const Node* folder = current_.node();
    if (!folder) return out;
    const auto colors = FolderList::rowColors(Sunburst::layout(*folder, dark_, 1));
    for (qsizetype i = 0; i < children_->count(); ++i) {
        auto it = colors.find(children_->at(static_cast<int>(i)).node());
        // A row without an arc gets an invalid colour as a placeholder, since colours are matched
        // to rows by position.
        out.append(it == colors.end() ? QColor() : toColor(it->second));
    }
    return out;
}

// Starts from the empty state, so a missing model or result leaves no old rows behind. The
// revision grows on every pass, which shows a change even when the folder is the same node with
// new contents.
void FolderView::refresh() {
    current_ = {};
    QList<NodeRef> children;
    crumbs_.clear();
    crumbTitles_.clear();
    rest_ = 0;
    largest_ = 1;
    ++revision_;
    if (model_ && model_->hasResult()) {
        current_ = model_->folder().valid() ? model_->folder() : model_->root();
        const Node& folder = *current_.node();
        const auto rows = FolderList::listed(folder, order_);
        for (const Node* n : rows)
            children.append(current_.other(n));
        rest_ = FolderList::rest(folder, rows);
        largest_ = FolderList::largest(rows);
        for (const Node* n : FolderList::crumbs(folder)) {
            crumbs_.append(current_.other(n));
            // A node without a parent is the root, which goes by the model's title instead of its
            // path.
            crumbTitles_.append(n->parent ? QString::fromUtf8(Paths::lastPathComponent(n->name))
                                          : model_->rootTitle());
        }
    }
    children_->set(std::move(children));
    // After `set`, because rowColors looks up the rows now in the list.
    children_->recolor(rowColors());
    emit changed();
    emit selectedSizeChanged();
}

qint64 FolderView::selectedSize() const {
    return model_ ? model_->selected().size() : 0;
}

// The old selection belongs to the folder being left, so it is cleared once the new one is set.
void FolderView::go(const NodeRef& node) {
    if (!model_ || !node.valid()) return;
    model_->setFolder(node);
    model_->setSelected({});
}

// At the root there is no valid parent, and nothing happens.
void FolderView::up() {
    const NodeRef parent = current_.parent();
    if (parent.valid()) go(parent);
}

} // namespace tokiro::ui
