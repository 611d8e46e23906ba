#pragma once

#include "app/model.h"
#include "ui/list_models.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <vector>

namespace tokiro::ui {

// The rules of the list of the largest files below a folder, on plain nodes.
namespace LargestFiles {

inline constexpr std::size_t rowLimit = 200;
// The ages the list can be narrowed to, in months; 0 for every file.
inline constexpr int ages[] = {0, 1, 6, 12};

// The start of the day `months` calendar months before `now` (local time), in seconds since
// 1970: a file changed before it lies untouched for more than that. `now` itself for 0.
std::int64_t cutoff(int months, std::int64_t now);
// The files of the tree below `folder` that are nodes of their own, largest first (equal sizes
// in the tree's order, depth first), cut to `limit`; with `before` above 0 only those changed
// before it, which leaves out files whose time nobody kept.
std::vector<const Node*> below(const Node& folder, std::int64_t before = 0, std::size_t limit = rowLimit);
// How many files below `folder` are not nodes, only bytes in their folders' totals: its count of
// files less the file nodes below it. Nothing where the count is unknown.
std::optional<std::int64_t> unlisted(const Node& folder);

} // namespace LargestFiles

// What the list of the largest files shows for one folder of the tree on screen, kept up to date
// as the tree changes. Holds no state but the folder asked for and the age chosen.
class LargestView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(tokiro::NodeRef folder READ folder WRITE setFolder NOTIFY changed)
    // An index into LargestFiles::ages.
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY changed)
    Q_PROPERTY(tokiro::ui::NodeList* rows READ rows CONSTANT)
    Q_PROPERTY(double largest READ largest NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Why some files are missing: the small ones, and those of no known time when narrowed.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QStringList ageTitles READ ageTitles CONSTANT)

public:
    explicit LargestView(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    NodeRef folder() const { return folder_; }
    void setFolder(const NodeRef& folder);
    int age() const { return age_; }
    void setAge(int age);
    NodeList* rows() const { return rows_; }
    double largest() const { return static_cast<double>(largest_); }
    QString title() const;
    QString note() const { return note_; }
    static QStringList ageTitles();

signals:
    void modelChanged();
    void changed();

private:
    void refresh();

    QPointer<Model> model_;
    NodeRef folder_;
    int age_ = 0;
    NodeList* rows_;
    std::int64_t largest_ = 1;
    QString note_;
};

} // namespace tokiro::ui
