/*
 * Turns the model's records, changes and trend into the rows, texts and numbers the difference tab
 * binds to. The free functions in Differences do the computing, and DifferenceView listens to the
 * model and the charts and feeds them. New changes pass through refreshChanges, which fills the
 * change list and then calls refreshTrend, because the trend series go to that same list and are
 * matched to it by position. The candidates, the menu flag and the texts are worked out on each
 * read, so for them a signal is enough. Without a model the lists are empty, and without charts
 * the columns are grey.
 */
#include "ui/difference_view.h"

#include "tree/paths.h"
#include "ui/category_charts.h"
#include "ui/texts.h"
#include "words/format.h"
#include "words/wording.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace tokiro::ui {

namespace Differences {

// The strict date comparison drops the current record itself as well as later ones. The order of
// `history` is kept, so the result is newest first only because the index is.
std::vector<HistoryEntry> candidates(const std::vector<HistoryEntry>& history, const HistoryEntry& current) {
    std::vector<HistoryEntry> out;
    for (const auto& e : history)
        if (e.path == current.path && e.date < current.date) out.push_back(e);
    return out;
}

// A count of 0 with a delta other than 0 still gives a text, without the count part: the sum alone
// keeps the list adding up to the total.
QString leftOutText(std::int64_t count, std::int64_t delta) {
    if (count <= 0 && delta == 0) return {};
    QString text = toQString(Wording::leftOutLead);
    if (count > 0) text += Texts::count(static_cast<double>(count)) + toQString(Wording::leftOutCount);
    return text + toQString(Wording::leftOutSum) + QString::fromStdString(signedFormat(delta));
}

// The note is recognised by the words of Wording::diffTotal inside it, so whatever builds the note
// has to keep using them.
QString emptyText(const QString& diffNote) {
    // A note with a total is a comparison made: then its empty list means nothing changed much.
    return diffNote.contains(toQString(Wording::diffTotal)) ? toQString(Wording::noLargeChanges) : QString();
}

QString name(const Change& change) {
    // The home folder is "ホーム" wherever the window names it, also as a change of its own.
    const std::string shown = Paths::display(change.path);
    if (shown == Wording::home) return QString::fromUtf8(shown);
    return QString::fromUtf8(Paths::lastPathComponent(change.path));
}

// "/a/b" has its last slash at 2 and gives "/a" in display form. A path without a slash gives the
// empty text, and so does the home folder.
QString folder(const Change& change) {
    if (Paths::display(change.path) == Wording::home) return {};
    const auto slash = change.path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // The root's own folder is "/", not the empty text.
    const std::string parent = slash == 0 ? std::string("/") : change.path.substr(0, slash);
    return QString::fromUtf8(Paths::display(parent));
}

// Steps are gathered in the order of allCategories, and the stable sort keeps that order for equal
// sizes. Deltas of +5, -9, 0, +5 and +2 with a count of 3 become -9, +5, +5: the 0 is not
// collected and +2 is cut off. A column that was not read has nothing to compare, so either one
// unread gives no steps.
std::vector<CategoryStep> largestSteps(const Records::TrendColumn& before, const Records::TrendColumn& after,
                                       std::size_t count) {
    std::vector<CategoryStep> steps;
    if (!before.read || !after.read) return steps;
    for (Category c : allCategories) {
        // A category's id doubles as its index into `categories`.
        const auto i = static_cast<std::size_t>(id(c));
        const std::int64_t delta = subtractSizes(after.categories[i], before.categories[i]);
        if (delta != 0) steps.push_back({c, delta});
    }
    // Converted to double before the sign is turned, since negating the smallest 64-bit integer
    // would overflow.
    const auto size = [](std::int64_t d) { return d < 0 ? -static_cast<double>(d) : static_cast<double>(d); };
    std::stable_sort(steps.begin(), steps.end(), [&](const CategoryStep& a, const CategoryStep& b) {
        return size(a.delta) > size(b.delta);
    });
    if (steps.size() > count) steps.resize(count);
    return steps;
}

QString day(double seconds) {
    return dateText(dateOf(seconds), false);
}

namespace {

// The first entry is there in both cases, the total or the unread text; columnLabel and columnTip
// rely on that when they take it without a check. A null `before`, as for the first column, adds
// no steps.
QStringList figures(const Records::TrendColumn& column, const Records::TrendColumn* before) {
    QStringList out;
    if (!column.read) {
        out.append(Texts::trendUnread());
        return out;
    }
    out.append(toQString(format(column.total)));
    if (before)
        for (const auto& step : largestSteps(*before, column))
            out.append(toQString(title(step.category)) + QStringLiteral(" ") +
                       toQString(signedFormat(step.delta)));
    return out;
}

} // namespace

// The day is joined to the first figure instead of being a part of its own, so "、" stands only
// before the category steps.
QString columnLabel(const Records::TrendColumn& column, const Records::TrendColumn* before) {
    QStringList parts = figures(column, before);
    const QString head = day(column.entry.date) + QStringLiteral(" ") + parts.takeFirst();
    parts.prepend(head);
    return parts.join(QStringLiteral("、"));
}

QString columnTip(const Records::TrendColumn& column, const Records::TrendColumn* before) {
    QStringList lines = figures(column, before);
    lines.first() = Model::when(column.entry.date) + QStringLiteral("　") + lines.first();
    return lines.join(QLatin1Char('\n'));
}

// An absent size is appended as -1 instead of being skipped, which keeps the later values at their
// positions. An item outside the trend gives an empty list.
QList<qreal> series(const Records::Trend& trend, std::size_t item) {
    QList<qreal> out;
    if (item >= trend.sizes.size()) return out;
    for (const auto& size : trend.sizes[item])
        out.append(size ? static_cast<qreal>(*size) : -1);
    return out;
}

} // namespace Differences

// Both lists are made once, as children of this object: Qt deletes them with it, and their
// pointers stay the same, as their CONSTANT properties promise.
DifferenceView::DifferenceView(QObject* parent)
    : QObject(parent)
    , changes_(new ChangeList(this))
    , trend_(new TrendColumnList(this)) {}

// The old model is disconnected before the pointer is replaced, or its signals would go on
// refreshing this view. The refresh runs for a null model too, which empties the lists; it
// includes refreshTrend, so that needs no call here.
void DifferenceView::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // Connected signal to signal: the properties behind `changed` hold no copy that would need
        // refreshing first.
        connect(model_, &Model::historyChanged, this, &DifferenceView::changed);
        connect(model_, &Model::currentEntryChanged, this, &DifferenceView::changed);
        connect(model_, &Model::diffNoteChanged, this, &DifferenceView::changed);
        connect(model_, &Model::changesChanged, this, &DifferenceView::refreshChanges);
        // The marks follow the comparison, whose base is known once its note is.
        for (auto signal : {&Model::trendChanged, &Model::diffNoteChanged, &Model::currentEntryChanged,
                            &Model::historyChanged})
            connect(model_, signal, this, &DifferenceView::refreshTrend);
    }
    emit modelChanged();
    refreshChanges();
    emit changed();
}

void DifferenceView::setCharts(CategoryCharts* charts) {
    if (charts_ == charts) return;
    if (charts_) disconnect(charts_, nullptr, this, nullptr);
    charts_ = charts;
    if (charts_) connect(charts_, &CategoryCharts::changed, this, &DifferenceView::refreshTrend);
    emit chartsChanged();
    refreshTrend();
}

// The changes are set first because refreshTrend then hands the list one series for each of them,
// in the same order.
void DifferenceView::refreshChanges() {
    changes_->set(model_ ? model_->changes() : QList<ChangeValue>{});
    emit leftOutChanged();
    refreshTrend();
}

// Rebuilds the strip's rows and the changes' series from scratch. With no trend it still runs to
// the end, so that old rows and series are cleared and the current column goes back to -1.
void DifferenceView::refreshTrend() {
    const Records::Trend* trend = model_ && model_->trend() ? model_->trend().get() : nullptr;
    std::vector<TrendRow> rows;
    int current = -1;
    if (trend) {
        const auto& columns = trend->columns;
        const auto* now = model_->current() ? &*model_->current() : nullptr;
        const auto& base = model_->diffBase();
        const auto candidates =
            now ? Differences::candidates(model_->historyEntries(), *now) : std::vector<HistoryEntry>{};
        // Categories stack as the header's bar orders them, largest at the bottom.
        std::vector<int> order;
        if (charts_)
            for (const auto& s : charts_->list())
                if (s.category) order.push_back(id(*s.category));
        // Categories the charts do not list, or all of them without charts, follow in declared
        // order, so none is missing from the stack.
        for (Category c : allCategories)
            if (std::find(order.begin(), order.end(), id(c)) == order.end()) order.push_back(id(c));
        // Shares are measured against the tallest column: with a tallest of 400, a category of 100
        // gets 0.25. Starting at 1 keeps the division valid when the columns are all empty.
        std::int64_t tallest = 1;
        for (const auto& c : columns) {
            std::int64_t sum = 0;
            for (auto bytes : c.categories)
                sum = addSizes(sum, std::max<std::int64_t>(bytes, 0));
            tallest = std::max(tallest, sum);
        }
        const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto& c = columns[i];
            const auto* before = i > 0 ? &columns[i - 1] : nullptr;
            TrendRow row;
            row.entry = EntryRef(c.entry);
            row.day = Differences::day(c.entry.date);
            // Records of one day tell each other apart by their time.
            const auto sameDay = [&](const Records::TrendColumn& o) {
                return &o != &c && Differences::day(o.entry.date) == row.day;
            };
            // The search compares against row.day, so the day is replaced only once the search is
            // over. Section 1 onwards is what follows the first space: "12/14 9:30" would leave
            // "9:30".
            if (std::any_of(columns.begin(), columns.end(), sameDay))
                row.day = Model::when(c.entry.date).section(QLatin1Char(' '), 1);
            row.label = Differences::columnLabel(c, before);
            row.tip = Differences::columnTip(c, before);
            // Walked backwards, so the first category of `order` becomes the last piece: A, B, C
            // gives C, B, A.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                const std::int64_t bytes = c.categories[static_cast<std::size_t>(*it)];
                // Sizes of 0 or less get no piece, in line with the sum above, which counts
                // negative ones as 0.
                if (bytes <= 0) continue;
                row.pieces.append(QVariantMap{
                    {QStringLiteral("category"), *it},
                    {QStringLiteral("color"), charts_ ? charts_->colorOf(*it, grey) : grey},
                    {QStringLiteral("share"), static_cast<double>(bytes) / static_cast<double>(tallest)}});
            }
            row.current = now && c.entry.id == now->id;
            row.base = base && c.entry.id == base->id;
            // Matched by id against the same candidates the menu offers, so the strip and the menu
            // allow the same choices.
            row.choosable = std::any_of(candidates.begin(), candidates.end(),
                                        [&](const HistoryEntry& e) { return e.id == c.entry.id; });
            // A tree partly walked again is no longer the record the column stands for.
            row.mark = row.current
                           ? (model_->partlyRescanned() ? Texts::trendPartial() : Texts::trendCurrent())
                       : row.base ? Texts::trendBase()
                                  : QString();
            if (row.current) current = static_cast<int>(i);
            rows.push_back(std::move(row));
        }
    }
    trend_->set(std::move(rows));
    QList<QList<qreal>> series;
    if (trend) {
        // One series per change, in the list's order. A path the trend does not hold gets an empty
        // series instead of being skipped, or the later ones would move to the wrong rows.
        for (const auto& change : model_->changes()) {
            const auto at = std::find(trend->paths.begin(), trend->paths.end(), change.change().path);
            series.append(
                at == trend->paths.end()
                    ? QList<qreal>{}
                    : Differences::series(*trend, static_cast<std::size_t>(at - trend->paths.begin())));
        }
    }
    changes_->setTrends(std::move(series));
    // Stored before trendChanged goes out, since currentColumn is read again on that signal.
    currentColumn_ = current;
    emit trendChanged();
}

QList<EntryRef> DifferenceView::candidates() const {
    QList<EntryRef> out;
    if (!model_ || !model_->current()) return out;
    for (auto& e : Differences::candidates(model_->historyEntries(), *model_->current()))
        out.append(EntryRef(e));
    return out;
}

bool DifferenceView::showMenu() const {
    if (!model_ || !model_->current()) return false;
    // Only worth a menu when there is a choice besides the automatic one.
    return Differences::candidates(model_->historyEntries(), *model_->current()).size() >= 2;
}

QString DifferenceView::leftOutText() const {
    return model_ ? Differences::leftOutText(static_cast<std::int64_t>(model_->leftOutCount()),
                                             static_cast<std::int64_t>(model_->leftOutBytes()))
                  : QString();
}

QString DifferenceView::emptyText() const {
    return model_ ? Differences::emptyText(model_->diffNote()) : QString();
}

} // namespace tokiro::ui
