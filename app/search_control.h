#pragma once

#include "app/name_index.h"
#include "app/records.h"
#include "app/screen.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace tokiro {

// The search by name over the tree on screen: an index of its names, made again on the shared
// pool whenever the tree changes (a new tree, a Trash move, a folder walked again), and the
// queries, answered on the main thread from the newest index made. Main thread only.
class SearchControl : public QObject {
    Q_OBJECT

public:
    // At most this many answers: the largest.
    static constexpr std::size_t limit = 200;

    SearchControl(RecordJobs& jobs, Screen& screen, QObject* parent = nullptr);

    // An index of the tree on screen is there (maybe of it before its latest change, whose
    // answers leave out what is no longer in the tree).
    bool ready() const { return index_ != nullptr; }
    // The items of the tree on screen whose name holds `query`, largest first.
    std::vector<Node*> find(const QString& query) const;
    // Shows `node` on the folder tab: its folder, with it selected.
    void goTo(Node* node);

signals:
    void readyChanged();
    // goTo showed an item: the views put the keys on it.
    void wentTo();

private:
    void rebuild();

    RecordJobs& jobs_;
    Screen& screen_;
    std::shared_ptr<const NameIndex> index_;
    // The tree `index_` is of: its nodes live as long as it does, Trash moves and folders
    // walked again included.
    std::weak_ptr<ShownTree> indexed_;
    int token_ = 0; // of the newest index asked for
};

} // namespace tokiro
