/*
 * Turns the model's summary and disk figures into the segments, lists and header values that the
 * category charts show, and keeps the items and colour of one chosen category beside them. Changes
 * to the model, appearance or basis all lead to recompute, which rebuilds everything from scratch
 * and then emits changed. CategoryView listens to that signal to look its colour up again, and to
 * the model for its items. Both classes accept a null model and then show empty lists.
 */
#include "ui/category_charts.h"

#include "app/model.h"
#include "words/format.h"

#include <algorithm>

namespace tokiro::ui {

QColor toColor(const Sunburst::Rgb& rgb, double alpha) {
    return QColor::fromRgbF(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b),
                            static_cast<float>(alpha));
}

CategoryCharts::CategoryCharts(QObject* parent)
    : QObject(parent)
    , segmentList_(new SegmentList(this))
    , categoryList_(new SegmentList(this))
    , legendList_(new SegmentList(this)) {}

void CategoryCharts::setModel(Model* model) {
    if (model_ == model) return;
    // Without this the previous model would go on triggering recompute after being replaced.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        for (auto signal :
             {&Model::summaryChanged, &Model::spaceChanged, &Model::scanningChanged, &Model::targetChanged})
            connect(model_, signal, this, &CategoryCharts::recompute);
    }
    // Handlers of this signal still find the old segment lists; the new ones are in place when
    // changed follows.
    emit modelChanged();
    recompute();
}

void CategoryCharts::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
    recompute();
}

void CategoryCharts::setBasis(Basis basis) {
    if (basis_ == basis) return;
    basis_ = basis;
    emit basisChanged();
    recompute();
}

bool CategoryCharts::basisFixed() const {
    return model_ && model_->imported();
}

// The user's choice stays untouched in basis_ while an import overrides it, so it applies again
// once a model that is not imported is shown.
CategoryCharts::Basis CategoryCharts::shownBasis() const {
    return basisFixed() ? Place : basis_;
}

// Segments come first because the shares, the legend and the three lists all derive from them. The
// lists are refilled rather than replaced, so pointers handed out earlier stay valid.
void CategoryCharts::recompute() {
    if (!model_) {
        segments_.clear();
    } else {
        const auto& summary = model_->summary();
        segments_ = Charts::segments(summary ? &*summary : nullptr, model_->scanning(), model_->diskSpace(),
                                     model_->target().kind(), dark_);
    }
    QList<SegmentValue> all, categories, legend;
    for (const auto& s : segments_) {
        all.append(SegmentValue(s));
        // Segments without a category remain in the full list and can reach the legend, but get no
        // category row.
        if (s.category) categories.append(SegmentValue(s));
    }
    based_ = Charts::based(segments_, shownBasis() == Place ? Charts::Basis::place : Charts::Basis::disk,
                           totalBytes());
    const auto items = Charts::legend(segments_, totalBytes());
    for (auto i : items.shown)
        legend.append(SegmentValue(segments_[i]));
    // Segments too small for a legend entry of their own are summed up in one closing entry that
    // carries their number.
    if (items.tiny >= 1) legend.append(SegmentValue::tinyEntry(items.tiny));
    segmentList_->set(std::move(all));
    categoryList_->set(std::move(categories));
    legendList_->set(std::move(legend));
    // Comes last so that listeners, such as the doughnut reading pieList, find segments, shares
    // and lists that agree with each other.
    emit changed();
}

double CategoryCharts::total() const {
    return static_cast<double>(totalBytes());
}

// An import without a result yet counts as 0 bytes, as does having no model.
std::int64_t CategoryCharts::totalBytes() const {
    // Another machine's disk is unknown: its bar is the tree itself.
    if (model_ && model_->imported()) return model_->result() ? model_->result()->root->size : 0;
    return model_ ? model_->diskSpace().total : 0;
}

double CategoryCharts::largestCategory() const {
    std::int64_t largest = 0;
    for (const auto& s : segments_)
        if (s.category) largest = std::max(largest, s.bytes);
    // Gives 1 when there are no categories or all are empty, so the value can serve as a divisor.
    return largest > 0 ? static_cast<double>(largest) : 1;
}

// The formatted size is split at its spaces: "6 MB" gives "6" here and "MB" in freeUnit. Both must
// format the same figure, or number and unit would not match.
QString CategoryCharts::freeNumber() const {
    const auto text = QString::fromStdString(format(model_ ? model_->diskSpace().free : 0));
    return text.section(' ', 0, 0, QString::SectionSkipEmpty);
}

QString CategoryCharts::freeUnit() const {
    const auto text = QString::fromStdString(format(model_ ? model_->diskSpace().free : 0));
    return text.section(' ', 1, -1, QString::SectionSkipEmpty);
}

CategoryCharts::FreeColor CategoryCharts::freeColor() const {
    // With no model the colour is judged from a default DiskSpace.
    switch (Charts::freeColor(model_ ? model_->diskSpace() : DiskSpace{})) {
    case Charts::FreeColor::red:
        return FreeRed;
    case Charts::FreeColor::orange:
        return FreeOrange;
    case Charts::FreeColor::text:
        return FreeText;
    }
    return FreeText;
}

// A linear search that takes the first segment with this raw category value; segments without a
// category are passed over.
QColor CategoryCharts::colorOf(int category, const QColor& fallback) const {
    for (const auto& s : segments_)
        if (s.category && id(*s.category) == category) return toColor(s.color);
    return fallback;
}

CategoryView::CategoryView(QObject* parent)
    : QObject(parent)
    , items_(new NodeList(this)) {}

void CategoryView::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // A Trash move changes the summary, and with it the items of the chosen category.
        connect(model_, &Model::categoryChanged, this, &CategoryView::refresh);
        connect(model_, &Model::summaryChanged, this, &CategoryView::refresh);
    }
    emit modelChanged();
    refresh();
}

void CategoryView::setCharts(CategoryCharts* charts) {
    if (charts_ == charts) return;
    if (charts_) disconnect(charts_, nullptr, this, nullptr);
    charts_ = charts;
    // A Trash move can re-rank the categories, and with them their colours.
    if (charts_) connect(charts_, &CategoryCharts::changed, this, &CategoryView::recolor);
    emit chartsChanged();
    recolor();
}

void CategoryView::setFallbackColor(const QColor& color) {
    if (fallback_ == color) return;
    fallback_ = color;
    emit fallbackColorChanged();
    recolor();
}

// Reads only the first item, so it relies on categoryItems delivering the largest first. An empty
// list gives 1, not 0.
double CategoryView::largest() const {
    return items_->count() > 0 ? static_cast<double>(items_->at(0).size()) : 1;
}

void CategoryView::refresh() {
    const int chosen = model_ ? model_->category() : -1;
    const int current = chosen >= 0 ? chosen : id(Category::other);
    // Compared before current_ is overwritten; currentChanged waits until the items are replaced,
    // so its handlers see the new category together with its items.
    const bool moved = current != current_;
    current_ = current;
    items_->set(model_ && model_->hasSummary() ? model_->categoryItems(current_) : QList<NodeRef>{});
    if (moved) emit currentChanged();
    // Sent even when the category stayed the same, because a new summary can change its items and
    // their sizes.
    emit itemsChanged();
    // The colour is looked up by current_, so this has to follow its update.
    recolor();
}

void CategoryView::recolor() {
    const QColor color = charts_ ? charts_->colorOf(current_, fallback_) : fallback_;
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
}

} // namespace tokiro::ui
