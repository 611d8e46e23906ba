#pragma once

#include "app/disk_gate.h"
#include "app/records.h"
#include "app/screen.h"
#include "app/values.h"
#include "dupes/keep.h"
#include "tree/node.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace tokiro {

// One copy of a group as the window holds it: an inode with the names the tree gave it.
struct CopyEntry {
    std::vector<NodeRef> nodes; // one per name, the first the copy's own
    std::vector<std::string> paths;
    std::int64_t modified = 0; // seconds since 1970, when the search read it
    std::uint64_t links = 1;
    int sharesBlocksWith = -1; // as the finder tells it, an index in the group
    std::string refusal;       // why the Trash may not take it; empty when it may
};

struct CopyGroup {
    std::int64_t length = 0;
    std::int64_t frees = 0;
    std::vector<CopyEntry> copies;
    std::size_t kept = 0;
    bool chosen = false; // the user chose `kept` for this group; a new rule does not undo it
    // Every copy but one is refused: the group stays as it is. Why, else empty.
    std::string left;
};

// The groups as the list shows them, largest saving first.
class CopyGroupList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `described`: "空く 8 MB・1つ 4 MB・3つのコピー"; `spoken`: that, why it stays as it is, and each
    // copy with its mark, for a screen reader.
    enum Role {
        freesRole = Qt::UserRole + 1,
        lengthRole,
        copiesRole,
        keptRole,
        leftRole,
        describedRole,
        spokenRole
    };

    explicit CopyGroupList(QObject* parent = nullptr)
        : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(groups_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    const std::vector<CopyGroup>& groups() const { return groups_; }
    void reset(std::vector<CopyGroup> groups);
    // The group at `row` changed in place.
    void touched(int row);
    std::vector<CopyGroup>& edit() { return groups_; }

signals:
    void countChanged();

private:
    std::vector<CopyGroup> groups_;
};

// The search for copies of the same file below a folder of the tree on screen, and what it
// found: groups the user keeps one copy of and moves the rest to the Trash. The search reads
// the files on the shared pool; a new one, stop, another tree on screen or closing drops it.
// Main thread only.
class DupesControl : public QObject {
    Q_OBJECT
    // The list is up (searching or showing what was found).
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged FINAL)
    Q_PROPERTY(QString folderTitle READ folderTitle NOTIFY shownChanged FINAL)
    // "同じファイルを探している…　12.3 GB / 40.1 GB" while reading; what was found after.
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY groupsChanged FINAL)
    Q_PROPERTY(QString notes READ notes NOTIFY groupsChanged FINAL)
    Q_PROPERTY(tokiro::CopyGroupList* groups READ groups CONSTANT FINAL)
    Q_PROPERTY(QList<tokiro::PlaceValue> unreadablePlaces READ unreadablePlaces NOTIFY groupsChanged FINAL)
    // The keep rules: the three fixed ones, then one per folder the copies lie in.
    Q_PROPERTY(QStringList rules READ rules NOTIFY groupsChanged FINAL)
    Q_PROPERTY(int rule READ rule WRITE setRule NOTIFY ruleChanged FINAL)
    // Copies the Trash would take now, and their bytes.
    Q_PROPERTY(int goingCount READ goingCount NOTIFY groupsChanged FINAL)
    Q_PROPERTY(qint64 goingBytes READ goingBytes NOTIFY groupsChanged FINAL)

public:
    DupesControl(DiskGate& gate, Screen& screen, QObject* parent = nullptr);
    ~DupesControl() override;

    bool shown() const { return shown_; }
    bool searching() const { return searching_; }
    QString folderTitle() const { return folderTitle_; }
    QString progress() const { return progress_; }
    QString summary() const;
    QString notes() const;
    CopyGroupList* groups() { return &list_; }
    QList<PlaceValue> unreadablePlaces() const;
    QStringList rules() const;
    int rule() const { return rule_; }
    void setRule(int rule);
    int goingCount() const;
    qint64 goingBytes() const;

    // Looks below `folder` (of the tree on screen); refused (the message) where the gate says no.
    void find(Node* folder);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void close();
    // Keeps copy `copy` of group `group` instead of the one the rule chose.
    Q_INVOKABLE void keep(int group, int copy);
    // Keeps the copy `delta` places after the kept one, round the group; not in a group that
    // stays as it is.
    Q_INVOKABLE void step(int group, int delta);
    // Every copy of the groups but the kept one to the Trash, after one question.
    Q_INVOKABLE void trashRest();

signals:
    void shownChanged();
    void searchingChanged();
    void progressChanged();
    void groupsChanged();
    void ruleChanged();

private:
    struct Found;
    void setSearching(bool value);
    void setProgress(const QString& text);
    void show(Found found, Node* folder);
    void applyRule();
    // The tree on screen is another one: nothing found in the old one applies.
    void treeChanged();

    DiskGate& gate_;
    Screen& screen_;
    CopyGroupList list_;
    bool shown_ = false;
    bool searching_ = false;
    QString folderTitle_;
    QString progress_;
    std::string folderPath_;
    std::weak_ptr<ShownTree> tree_;
    std::shared_ptr<CancelFlag> cancel_;
    // Closed when this goes: a search still reading then posts into nothing.
    std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>(this);
    int rule_ = 0;
    QStringList folders_; // the folders the copies lie in, for the rules after the fixed ones
    std::vector<std::string> folderPaths_;
    std::int64_t unreadable_ = 0;
    std::int64_t changed_ = 0;
    std::vector<UnreadablePlace> places_;
};

} // namespace tokiro
