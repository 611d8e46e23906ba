#pragma once

#include "app/model.h"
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
// The last component of a change's path, and the folder holding it in its display form.
QString name(const Change& change);
QString folder(const Change& change);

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

public:
    explicit DifferenceView(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    QList<EntryRef> candidates() const;
    ChangeList* changes() const { return changes_; }
    bool showMenu() const;
    QString emptyText() const;

    // The automatic choice of the compare menu.
    Q_INVOKABLE static tokiro::EntryRef automatic() { return {}; }

signals:
    void modelChanged();
    void changed();

private:
    void refreshChanges();

    QPointer<Model> model_;
    ChangeList* changes_;
};

} // namespace tokiro::ui
