/*
 * Holds the rows behind the QML lists of the results screen as flat item models, plus the value
 * type for one chart segment. Rows enter through each model's `set`, views read them back by role
 * through `data`, and the `at`-style getters serve callers that have only a row number. A change
 * is announced in one of two ways: a reset where the rows are rebuilt, or dataChanged where the
 * same rows get new figures or colours. countChanged follows only when the number of rows differs.
 */
#include "ui/list_models.h"

#include "ui/category_charts.h"
#include "ui/difference_view.h"
#include "words/wording.h"

namespace tokiro::ui {

// Renumbering the tabs on one side alone stops the build here, rather than opening the wrong tab
// at run time.
static_assert(ResultTab::Differences == Model::differenceTab);

// The byte count becomes a double because QML numbers are doubles; whole numbers stay exact up to
// 2^53. A segment without a category gets -1, and `tiny_` keeps its default of false.
SegmentValue::SegmentValue(const Charts::Segment& s)
    : valid_(true)
    , segmentId_(QString::fromStdString(s.id))
    , title_(QString::fromStdString(s.title))
    , bytes_(static_cast<double>(s.bytes))
    , color_(toColor(s.color))
    , textColored_(s.textColored)
    , category_(s.category ? id(*s.category) : -1)
    , alpha_(s.alpha) {}

// Id, colour and category keep their defaults (empty, invalid, -1), since a sum belongs to no
// single segment; `tiny` is what tells it apart.
SegmentValue SegmentValue::tinyEntry(std::int64_t bytes) {
    SegmentValue v;
    v.valid_ = true;
    v.title_ = toQString(Wording::tinyEntry);
    v.bytes_ = static_cast<double>(bytes);
    v.textColored_ = true;
    v.alpha_ = 0.35;
    v.tiny_ = true;
    return v;
}

namespace {

// For a size of 3, rows 0 to 2 pass. An invalid QModelIndex has row -1 and fails here, so callers
// need no check of their own.
bool inRange(int row, std::size_t size) {
    return row >= 0 && static_cast<std::size_t>(row) < size;
}

} // namespace

SegmentList::SegmentList(QObject* parent)
    : QAbstractListModel(parent) {}

int SegmentList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SegmentList::data(const QModelIndex& index, int role) const {
    if (role != segmentRole || !inRange(index.row(), rows_.size())) return {};
    return QVariant::fromValue(rows_[index.row()]);
}

QHash<int, QByteArray> SegmentList::roleNames() const {
    return {{segmentRole, "segment"}};
}

SegmentValue SegmentList::at(int row) const {
    return inRange(row, rows_.size()) ? rows_[row] : SegmentValue();
}

void SegmentList::set(QList<SegmentValue> rows) {
    // Compared before the move, which leaves `rows` without a dependable size.
    const bool resized = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // Sent after the reset ends, so a handler that reads `count` or a row meets the new list.
    if (resized) emit countChanged();
}

NodeList::NodeList(QObject* parent)
    : QAbstractListModel(parent) {}

int NodeList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant NodeList::data(const QModelIndex& index, int role) const {
    if (!inRange(index.row(), rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case nodeRole:
        return QVariant::fromValue(row.node);
    case rowColorRole:
        return row.color;
    case coloredRole:
        return row.color.isValid();
    }
    return {};
}

QHash<int, QByteArray> NodeList::roleNames() const {
    return {{nodeRole, "node"}, {rowColorRole, "rowColor"}, {coloredRole, "colored"}};
}

NodeRef NodeList::at(int row) const {
    return inRange(row, rows_.size()) ? rows_[static_cast<std::size_t>(row)].node : NodeRef();
}

void NodeList::set(QList<NodeRef> nodes, QList<QColor> colors) {
    const bool resized = static_cast<std::size_t>(nodes.size()) != rows_.size();
    beginResetModel();
    rows_.clear();
    rows_.reserve(static_cast<std::size_t>(nodes.size()));
    // Surplus colours are ignored: with 3 nodes and 1 colour, rows 1 and 2 get an invalid QColor
    // and so report `colored` as false.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        rows_.push_back({std::move(nodes[i]), i < colors.size() ? colors[i] : QColor()});
    endResetModel();
    if (resized) emit countChanged();
}

// An empty list takes the colour off every row. Both roles are announced, because `colored` is
// derived from the colour.
void NodeList::recolor(QList<QColor> colors) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].color =
            static_cast<qsizetype>(i) < colors.size() ? colors[static_cast<qsizetype>(i)] : QColor();
    if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1), {rowColorRole, coloredRole});
}

ChangeList::ChangeList(QObject* parent)
    : QAbstractListModel(parent) {}

int ChangeList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ChangeList::data(const QModelIndex& index, int role) const {
    if (!inRange(index.row(), rows_.size())) return {};
    const ChangeValue& change = rows_[index.row()];
    switch (role) {
    case changeRole:
        return QVariant::fromValue(change);
    case nameRole:
        return Differences::name(change.change());
    case folderRole:
        return Differences::folder(change.change());
    case trendRole:
        // Checked against `trends_` separately, as there may be fewer series than rows.
        return QVariant::fromValue(trendAt(index.row()));
    }
    return {};
}

QHash<int, QByteArray> ChangeList::roleNames() const {
    return {{changeRole, "change"}, {nameRole, "name"}, {folderRole, "folder"}, {trendRole, "trend"}};
}

ChangeValue ChangeList::at(int row) const {
    return inRange(row, rows_.size()) ? rows_[row] : ChangeValue();
}

// Series pair with rows by position and are left alone here; setTrends may come before or after,
// as a reset makes views read the roles again.
void ChangeList::set(QList<ChangeValue> rows) {
    const bool resized = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (resized) emit countChanged();
}

void ChangeList::setTrends(QList<QList<qreal>> trends) {
    // Equal series send no signal, so delegates are not refreshed for nothing.
    if (trends == trends_) return;
    trends_ = std::move(trends);
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {trendRole});
}

QList<qreal> ChangeList::trendAt(int row) const {
    return inRange(row, trends_.size()) ? trends_[row] : QList<qreal>{};
}

TrendColumnList::TrendColumnList(QObject* parent)
    : QAbstractListModel(parent) {}

int TrendColumnList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant TrendColumnList::data(const QModelIndex& index, int role) const {
    const TrendRow* row = at(index.row());
    if (!row) return {};
    switch (role) {
    case entryRole:
        return QVariant::fromValue(row->entry);
    case dayRole:
        return row->day;
    case labelRole:
        return row->label;
    case tipRole:
        return row->tip;
    case piecesRole:
        return row->pieces;
    case currentRole:
        return row->current;
    case baseRole:
        return row->base;
    case choosableRole:
        return row->choosable;
    case markRole:
        return row->mark;
    }
    return {};
}

QHash<int, QByteArray> TrendColumnList::roleNames() const {
    return {
        {entryRole, "entry"},   {dayRole, "day"},         {labelRole, "label"}, {tipRole, "tip"},
        {piecesRole, "pieces"}, {currentRole, "current"}, {baseRole, "base"},   {choosableRole, "choosable"},
        {markRole, "mark"}};
}

// The pointer leads into `rows_` and holds only until the next `set`; null stands for a row out of
// range.
const TrendRow* TrendColumnList::at(int row) const {
    return inRange(row, rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

EntryRef TrendColumnList::entryAt(int row) const {
    const TrendRow* r = at(row);
    return r ? r->entry : EntryRef();
}

bool TrendColumnList::choosableAt(int row) const {
    const TrendRow* r = at(row);
    return r && r->choosable;
}

QString TrendColumnList::tipAt(int row) const {
    const TrendRow* r = at(row);
    return r ? r->tip : QString();
}

void TrendColumnList::set(std::vector<TrendRow> rows) {
    const bool resized = rows.size() != rows_.size();
    if (!resized) {
        // The same columns with new figures or marks: the strip keeps its keyboard position.
        rows_ = std::move(rows);
        // Without a role list, dataChanged means that any role may differ.
        if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (resized) emit countChanged();
}

} // namespace tokiro::ui
