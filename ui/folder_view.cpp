#include "ui/folder_view.h"

#include "tree/paths.h"
#include "tree/sizes.h"
#include "tree/summary.h"
#include "ui/category_charts.h"

#include <algorithm>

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

std::int64_t rest(const Node& folder, const std::vector<const Node*>& listed) {
    std::int64_t shown = 0;
    for (const Node* n : listed)
        shown = addSizes(shown, n->size);
    return subtractSizes(folder.size, shown);
}

std::int64_t largest(const std::vector<const Node*>& listed) {
    return listed.empty() ? 1 : listed.front()->size;
}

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
    , children_(new NodeList(this)) {}

void FolderView::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &Model::folderChanged, this, &FolderView::refresh);
        connect(model_, &Model::resultChanged, this, &FolderView::refresh);
        connect(model_, &Model::targetChanged, this, &FolderView::refresh);
        connect(model_, &Model::selectedChanged, this, &FolderView::selectedSizeChanged);
    }
    emit modelChanged();
    refresh();
}

void FolderView::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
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
        out.append(it == colors.end() ? QColor() : toColor(it->second));
    }
    return out;
}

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
        const auto rows = FolderList::listed(folder);
        for (const Node* n : rows)
            children.append(current_.other(n));
        rest_ = FolderList::rest(folder, rows);
        largest_ = FolderList::largest(rows);
        for (const Node* n : FolderList::crumbs(folder)) {
            crumbs_.append(current_.other(n));
            crumbTitles_.append(n->parent ? QString::fromUtf8(Paths::lastPathComponent(n->name))
                                          : model_->rootTitle());
        }
    }
    children_->set(std::move(children));
    children_->recolor(rowColors());
    emit changed();
    emit selectedSizeChanged();
}

qint64 FolderView::selectedSize() const {
    return model_ ? model_->selected().size() : 0;
}

void FolderView::go(const NodeRef& node) {
    if (!model_ || !node.valid()) return;
    model_->setFolder(node);
    model_->setSelected({});
}

void FolderView::up() {
    const NodeRef parent = current_.parent();
    if (parent.valid()) go(parent);
}

} // namespace tokiro::ui
