/*
 * Turns the model's nodes, records and times into the values and short texts the window reads. The
 * `NodeRef` getters check `valid()` before touching the node and give a neutral value once its
 * tree is gone. Times pass from seconds through `dateOf` and `dateText` to `RecordTexts`; a bad
 * one becomes an invalid date and then an empty text, so callers need no check of their own.
 */
#include "app/values.h"

#include "store/format.h"
#include "store/store.h"
#include "tree/paths.h"
#include "tree/target.h"
#include "words/failure.h"
#include "words/format.h"
#include "words/wording.h"

#include <QLocale>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace tokiro {

QString NodeRef::name() const {
    return valid() ? QString::fromUtf8(node_->name) : QString();
}
QString NodeRef::title() const {
    return valid() ? QString::fromUtf8(Paths::lastPathComponent(node_->name)) : QString();
}
qint64 NodeRef::size() const {
    return valid() ? node_->size : 0;
}
bool NodeRef::isDirectory() const {
    return valid() && node_->isDirectory;
}
QString NodeRef::path() const {
    return valid() ? QString::fromUtf8(node_->path()) : QString();
}
// The parent's handle shares `life_`, so it turns invalid together with this one. The root has no
// parent and gives an invalid handle.
NodeRef NodeRef::parent() const {
    return valid() && node_->parent ? NodeRef(node_->parent, life_) : NodeRef();
}
int NodeRef::childCount() const {
    return valid() ? static_cast<int>(std::min<std::size_t>(node_->children.size(), INT_MAX)) : 0;
}
int NodeRef::category() const {
    return valid() && node_->category ? id(*node_->category) : -1;
}
qint64 NodeRef::looseTotal() const {
    return valid() ? node_->looseTotal() : 0;
}
// Kept apart from 0, which is a real count for an empty folder.
double NodeRef::files() const {
    return valid() && node_->isDirectory && node_->files != noCount ? node_->files : -1;
}
double NodeRef::changed() const {
    return valid() ? node_->mtime : 0;
}

// Sorts a separate list of pointers, leaving the node's own order of children untouched.
QList<NodeRef> NodeRef::children() const {
    QList<NodeRef> out;
    if (!valid()) return out;
    std::vector<Node*> sorted;
    sorted.reserve(node_->children.size());
    for (const auto& c : node_->children)
        sorted.push_back(c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Node* a, const Node* b) { return a->size > b->size; });
    out.reserve(static_cast<qsizetype>(sorted.size()));
    for (Node* c : sorted)
        out.append(NodeRef(c, life_));
    return out;
}

// Climbs from this node to the root comparing addresses, so the cost is the depth, not the size of
// the ancestor. An invalid handle on either side gives false; without the early return a null
// target would have to be told from the end of the climb.
bool NodeRef::isWithin(const NodeRef& ancestor) const {
    const Node* target = ancestor.node();
    if (!target) return false;
    for (const Node* n = node(); n; n = n->parent)
        if (n == target) return true;
    return false;
}

QString toQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

QDateTime dateOf(double seconds) {
    // Checked before the cast below, which is undefined for NaN or a value beyond qint64.
    if (!Records::isValidDate(seconds)) return {};
    // Floor keeps times before 1970 in the right millisecond: -0.0005 s is -0.5 ms and becomes -1,
    // where a plain cast would give 0.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds * 1000.0)));
}

QString dateText(const QDateTime& date, bool withTime, bool withSeconds) {
    if (!date.isValid()) return {};
    // Converted before the years are compared: late on 31 December in UTC can already be 1 January
    // here.
    const QDateTime local = date.toLocalTime();
    // A date of another year reads as this year's without its year.
    const bool thisYear = local.date().year() == QDate::currentDate().year();
    QString format = thisYear ? QStringLiteral("M/d") : QStringLiteral("yyyy/M/d");
    // `withSeconds` has no effect unless `withTime` is set too.
    if (withTime) format += withSeconds ? QStringLiteral(" HH:mm:ss") : QStringLiteral(" HH:mm");
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(local, format);
}

namespace RecordTexts {

QString when(double seconds) {
    return dateText(dateOf(seconds), true);
}

// Times at 10:15:05 and 10:15:40 both read 10:15, so both come back with seconds. Times at
// 10:15:05.2 and 10:15:05.9 still read alike with them and keep the short form. If just one date
// is invalid the texts already differ; if both are, both stay empty.
std::pair<QString, QString> whenApart(double first, double second) {
    const QString a = when(first), b = when(second);
    if (a != b || a.isEmpty()) return {a, b};
    QString sa = dateText(dateOf(first), true, true), sb = dateText(dateOf(second), true, true);
    // Within one second the seconds tell nothing more either.
    if (sa == sb) return {a, b};
    return {sa, sb};
}

// The kind decides before the path does: only a record of none of the three special kinds is named
// by the last component of its path.
QString title(const HistoryEntry& entry) {
    if (entry.kind == "whole") return toQString(Target::wholeDisk().rootTitle());
    if (entry.kind == "home") return toQString(Wording::home);
    if (entry.kind == Records::importKind) return toQString(Store::target(entry).rootTitle());
    return toQString(Paths::lastPathComponent(entry.path));
}

QString line(const HistoryEntry& entry, bool withTitle) {
    QString out = when(entry.date);
    if (withTitle) out += QStringLiteral("　") + title(entry);
    // Tests whether a size was kept, not its value, so a known size of 0 is still shown.
    if (entry.size) out += QStringLiteral("　") + size(*entry.size);
    return out;
}

QString size(qint64 bytes) {
    return toQString(tokiro::format(bytes));
}

QString signedSize(qint64 delta) {
    return toQString(tokiro::signedFormat(delta));
}

} // namespace RecordTexts

QDateTime EntryRef::date() const {
    return dateOf(entry_.date);
}

QString PlaceValue::display() const {
    return QString::fromUtf8(Paths::display(place_.path));
}

// Worded from the stored error number at each read; the place itself keeps no text.
QString PlaceValue::reason() const {
    return QString::fromUtf8(readFailureText(place_.error));
}

} // namespace tokiro
