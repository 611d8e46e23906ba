#pragma once

#include "app/model.h"
#include "chart/sunburst.h"
#include "ui/list_models.h"
#include "ui/list_order.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tokiro::ui {

// The rules of the folder list, on plain nodes so they can be checked without a window.
namespace FolderList {

inline constexpr std::size_t rowLimit = 200;

// The folder's children largest first (equal sizes keep their order), cut to `limit`.
std::vector<const Node*> listed(const Node& folder, std::size_t limit = rowLimit);
// The first `limit` children in `order`; equal keys keep their order in the tree, whichever way
// it runs. Names sort as a reader expects (case aside, "2" before "10"); a folder with counts
// nobody kept, and a file, come after every counted folder by the file count; a time nobody kept
// after every known time by the last change.
std::vector<const Node*> listed(const Node& folder, ListOrder::Order order, std::size_t limit = rowLimit);
// What the listed rows do not show: loose small files and the children past the cut.
std::int64_t rest(const Node& folder, const std::vector<const Node*>& listed);
// The size a full bar stands for: the largest row's, 1 when there is none.
std::int64_t largest(const std::vector<const Node*>& listed);
// The folders from the tree's root down to `current`, both included.
std::vector<const Node*> crumbs(const Node& current);
// Row colours: ring-1 segments by node; a later segment of the same node wins.
std::unordered_map<const Node*, Sunburst::Rgb> rowColors(const std::vector<Sunburst::Arc>& arcs);

} // namespace FolderList

// What the folder tab lists for the model's current folder, kept up to date as the folder or
// the tree changes, with each row in the colour of its segment on the first ring. Navigation
// goes through the model; this object holds no state of its own beyond the derived lists.
class FolderView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(tokiro::NodeRef current READ current NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(tokiro::ui::NodeList* children READ children CONSTANT)
    Q_PROPERTY(QList<tokiro::NodeRef> crumbs READ crumbs NOTIFY changed)
    Q_PROPERTY(QStringList crumbTitles READ crumbTitles NOTIFY changed)
    Q_PROPERTY(double rest READ rest NOTIFY changed)
    Q_PROPERTY(double largest READ largest NOTIFY changed)
    // Grows whenever the tree under the current folder may have changed (a Trash move).
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The current folder's and the selection's sizes as they are now: a Trash move or a walk of
    // a folder changes them while the handles stay the same, which a binding would not see.
    Q_PROPERTY(qint64 currentSize READ currentSize NOTIFY changed)
    Q_PROPERTY(qint64 selectedSize READ selectedSize NOTIFY selectedSizeChanged)
    // The list's order: a column of ListOrder::Column and its direction, as the settings
    // remember it.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortDescending READ sortDescending NOTIFY sortChanged)

public:
    explicit FolderView(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);

    bool dark() const { return dark_; }
    void setDark(bool dark);

    NodeRef current() const { return current_; }
    NodeList* children() const { return children_; }
    QList<NodeRef> crumbs() const { return crumbs_; }
    QStringList crumbTitles() const { return crumbTitles_; }
    double rest() const { return static_cast<double>(rest_); }
    double largest() const { return static_cast<double>(largest_); }
    int revision() const { return revision_; }
    qint64 currentSize() const { return current_.size(); }
    qint64 selectedSize() const;
    int sortColumn() const { return order_.column; }
    bool sortDescending() const { return order_.descending; }

    // Sorts by `column`: the other way round when it already does, else the column's own way.
    Q_INVOKABLE void sortBy(int column);

    // Makes `node` the current folder and clears the selection.
    Q_INVOKABLE void go(const tokiro::NodeRef& node);
    // To the parent folder; nothing at the root.
    Q_INVOKABLE void up();

signals:
    void modelChanged();
    void darkChanged();
    void changed();
    void selectedSizeChanged();
    void sortChanged();

private:
    void refresh();
    QList<QColor> rowColors() const;

    QPointer<Model> model_;
    bool dark_ = true;
    NodeRef current_;
    NodeList* children_;
    QList<NodeRef> crumbs_;
    QStringList crumbTitles_;
    std::int64_t rest_ = 0;
    std::int64_t largest_ = 1;
    int revision_ = 0;
    ListOrder::Order order_;
};

} // namespace tokiro::ui
