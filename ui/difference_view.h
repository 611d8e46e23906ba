#pragma once

#include "app/model.h"
#include "store/trend.h"
#include "ui/category_charts.h"
#include "ui/list_models.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tokiro::ui {

namespace Differences {

// The records a comparison may use instead of the automatic one: same place, earlier date,
// in the index's order (newest first).
std::vector<HistoryEntry> candidates(const std::vector<HistoryEntry>& history, const HistoryEntry& current);
// The empty list's text: only a comparison that ran (its note names the total) found nothing.
QString emptyText(const QString& diffNote);
// "一覧にない変化：12件、合わせて −5.9 MB" under the list, so it adds up to the note's total;
// empty when the list leaves nothing out.
QString leftOutText(std::int64_t count, std::int64_t delta);
// The last component of a change's path, and the folder holding it in its display form.
QString name(const Change& change);
QString folder(const Change& change);

// A category's change from one record to the next.
struct CategoryStep {
    Category category;
    std::int64_t delta = 0;
    friend bool operator==(const CategoryStep&, const CategoryStep&) = default;
};
// The categories that changed most from `before` to `after`, at most `count`, largest change
// first (equal ones in declared order); none that stayed the same.
std::vector<CategoryStep> largestSteps(const Records::TrendColumn& before, const Records::TrendColumn& after,
                                       std::size_t count = 3);
// "M/d" of a record's date ("yyyy/M/d" for another year than this one).
QString day(double seconds);
// "12/14 412.3 GB、動画 +3.1 GB": the record's day and total, and what changed most since
// `before` (none for the first). `tip` is the same on lines, with the time of day.
QString columnLabel(const Records::TrendColumn& column, const Records::TrendColumn* before);
QString columnTip(const Records::TrendColumn& column, const Records::TrendColumn* before);
// The item's size in each record, -1 where it was absent.
QList<qreal> series(const Records::Trend& trend, std::size_t item);

} // namespace Differences

// The difference tab's derived values over the model's records and changes; it holds nothing
// else.
class DifferenceView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QList<tokiro::EntryRef> candidates READ candidates NOTIFY changed)
    Q_PROPERTY(tokiro::ui::ChangeList* changes READ changes CONSTANT)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString leftOutText READ leftOutText NOTIFY leftOutChanged)
    // The header's charts: the strip's columns take their category colours.
    Q_PROPERTY(tokiro::ui::CategoryCharts* charts READ charts WRITE setCharts NOTIFY chartsChanged)
    Q_PROPERTY(tokiro::ui::TrendColumnList* trend READ trend CONSTANT)
    // The column of the record on screen, -1 for none.
    Q_PROPERTY(int currentColumn READ currentColumn NOTIFY trendChanged)

public:
    explicit DifferenceView(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    QList<EntryRef> candidates() const;
    ChangeList* changes() const { return changes_; }
    bool showMenu() const;
    QString emptyText() const;
    QString leftOutText() const;
    CategoryCharts* charts() const { return charts_; }
    void setCharts(CategoryCharts* charts);
    TrendColumnList* trend() const { return trend_; }
    int currentColumn() const { return currentColumn_; }

    // The automatic choice of the compare menu.
    Q_INVOKABLE static tokiro::EntryRef automatic() { return {}; }

signals:
    void modelChanged();
    void changed();
    void chartsChanged();
    void trendChanged();
    void leftOutChanged();

private:
    void refreshChanges();
    void refreshTrend();

    QPointer<Model> model_;
    QPointer<CategoryCharts> charts_;
    ChangeList* changes_;
    TrendColumnList* trend_;
    int currentColumn_ = -1;
};

} // namespace tokiro::ui
