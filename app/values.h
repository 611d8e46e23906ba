#pragma once

#include "store/record.h"
#include "tree/node.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <string_view>
#include <utility>

namespace tokiro {

// A handle on one node of the tree on screen, cheap to copy into QML. It holds the node and a
// weak link to the tree's owner: once the result that owned the node is replaced, the handle
// reads as invalid instead of pointing at freed memory. Main thread only.
class NodeRef {
    Q_GADGET
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString title READ title) // the name's last component: the scanned root is a whole path
    Q_PROPERTY(qint64 size READ size)
    Q_PROPERTY(bool isDirectory READ isDirectory)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(tokiro::NodeRef parent READ parent)
    Q_PROPERTY(int childCount READ childCount)
    Q_PROPERTY(int category READ category) // Category raw value, -1 for none
    Q_PROPERTY(qint64 looseTotal READ looseTotal)
    // A folder's files at any depth, -1 where nobody counted them (and for a file); when it last
    // changed in seconds since 1970 (a folder: the newest below it), 0 where nobody kept it.
    Q_PROPERTY(double files READ files)
    Q_PROPERTY(double changed READ changed)

public:
    NodeRef() = default;
    NodeRef(Node* node, std::weak_ptr<const void> life)
        : node_(node)
        , life_(std::move(life)) {}

    bool valid() const { return node_ && !life_.expired(); }
    // The node itself, or null when the handle is invalid.
    Node* node() const { return valid() ? node_ : nullptr; }
    // A handle on another node of the same tree, sharing this one's lifetime link. `other` must
    // belong to that tree (null gives an invalid handle).
    NodeRef other(const Node* other) const {
        return other ? NodeRef(const_cast<Node*>(other), life_) : NodeRef();
    }

    QString name() const;
    QString title() const;
    qint64 size() const;
    bool isDirectory() const;
    QString path() const;
    NodeRef parent() const;
    int childCount() const;
    int category() const;
    qint64 looseTotal() const;
    double files() const;
    double changed() const;

    // The children, largest first; equal sizes keep their order.
    Q_INVOKABLE QList<tokiro::NodeRef> children() const;
    Q_INVOKABLE bool same(const tokiro::NodeRef& other) const { return node() == other.node(); }
    // This node is `ancestor` or lies inside it.
    Q_INVOKABLE bool isWithin(const tokiro::NodeRef& ancestor) const;

    friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.node() == b.node(); }

private:
    Node* node_ = nullptr;
    std::weak_ptr<const void> life_;
};

// Seconds since 1970 as a date; invalid when not finite or beyond the records' range, where
// the milliseconds would not fit a qint64 or a calendar.
QDateTime dateOf(double seconds);
// "M/d", with " HH:mm" when `withTime`, in local time; "yyyy/M/d" for a date of another year
// than this one. Empty for an invalid date.
// A fixed text of the program's (UTF-8) as Qt text.
QString toQString(std::string_view text);
// Now in seconds since 1970, as walks and records count time.
double secondsNow();

QString dateText(const QDateTime& date, bool withTime, bool withSeconds = false);

// The short texts of records and sizes the window shows.
namespace RecordTexts {
// "M/d HH:mm" in local time (see dateText); empty for a date that is no date (not finite or
// beyond the records' range).
QString when(double seconds);
// Two records' times as `when` gives them, with seconds ("M/d HH:mm:ss") when the minutes alone
// do not tell them apart.
std::pair<QString, QString> whenApart(double first, double second);
// The place a record is of: the whole disk, the home folder, an import's title or the folder's name.
QString title(const HistoryEntry& entry);
// "M/d HH:mm　place　size" (without the place unless `withTitle`): the record's own total, the
// root's size, left out where an older index did not keep it.
QString line(const HistoryEntry& entry, bool withTitle = true);
QString size(qint64 bytes);
QString signedSize(qint64 delta);
} // namespace RecordTexts

// A record of the index as QML reads it.
class EntryRef {
    Q_GADGET
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QDateTime date READ date)
    Q_PROPERTY(double seconds READ seconds)
    Q_PROPERTY(QString kind READ kind)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(qint64 total READ total)
    Q_PROPERTY(qint64 free READ free)
    Q_PROPERTY(qint64 used READ used)

public:
    EntryRef() = default;
    explicit EntryRef(HistoryEntry entry)
        : entry_(std::move(entry))
        , valid_(true) {}

    bool valid() const { return valid_; }
    const HistoryEntry& entry() const { return entry_; }

    QString id() const { return QString::fromStdString(entry_.id); }
    QDateTime date() const;
    double seconds() const { return entry_.date; }
    QString kind() const { return QString::fromStdString(entry_.kind); }
    QString path() const { return QString::fromUtf8(entry_.path); }
    qint64 total() const { return entry_.total; }
    qint64 free() const { return entry_.free; }
    qint64 used() const { return entry_.used(); }

    friend bool operator==(const EntryRef& a, const EntryRef& b) {
        return a.valid_ == b.valid_ && a.entry_ == b.entry_;
    }

private:
    HistoryEntry entry_;
    bool valid_ = false;
};

class ChangeValue {
    Q_GADGET
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(bool isDirectory READ isDirectory)
    Q_PROPERTY(qint64 before READ before)
    Q_PROPERTY(qint64 after READ after)
    Q_PROPERTY(qint64 delta READ delta)

public:
    ChangeValue() = default;
    explicit ChangeValue(Change change)
        : change_(std::move(change)) {}
    const Change& change() const { return change_; }

    QString path() const { return QString::fromUtf8(change_.path); }
    bool isDirectory() const { return change_.isDirectory; }
    qint64 before() const { return change_.before; }
    qint64 after() const { return change_.after; }
    qint64 delta() const { return change_.delta(); }

    friend bool operator==(const ChangeValue& a, const ChangeValue& b) { return a.change_ == b.change_; }

private:
    Change change_;
};

// An unreadable place as QML reads it: the path, and why in Japanese.
class PlaceValue {
    Q_GADGET
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(QString display READ display)
    Q_PROPERTY(QString reason READ reason)

public:
    PlaceValue() = default;
    explicit PlaceValue(UnreadablePlace place)
        : place_(std::move(place)) {}
    const UnreadablePlace& place() const { return place_; }

    QString path() const { return QString::fromUtf8(place_.path); }
    QString display() const;
    QString reason() const;

    friend bool operator==(const PlaceValue& a, const PlaceValue& b) { return a.place_ == b.place_; }

private:
    UnreadablePlace place_;
};

class SpaceValue {
    Q_GADGET
    Q_PROPERTY(qint64 total READ total)
    Q_PROPERTY(qint64 free READ free)
    Q_PROPERTY(qint64 used READ used)

public:
    SpaceValue() = default;
    explicit SpaceValue(DiskSpace space)
        : space_(space) {}
    const DiskSpace& space() const { return space_; }

    qint64 total() const { return space_.total; }
    qint64 free() const { return space_.free; }
    qint64 used() const { return space_.used(); }

    friend bool operator==(const SpaceValue& a, const SpaceValue& b) {
        return a.space_.total == b.space_.total && a.space_.free == b.space_.free;
    }

private:
    DiskSpace space_;
};

} // namespace tokiro
