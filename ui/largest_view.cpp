/*
 * Finds the largest files below a folder, optionally only those last changed before a cutoff some
 * months back, and publishes them as rows with a note on what is left out. The LargestFiles
 * functions work on plain nodes; LargestView feeds them its folder and age. Changes of model,
 * folder, age or tree all end in refresh, which rebuilds rows, largest size and note together and
 * then emits one changed signal.
 */
#include "ui/largest_view.h"

#include "tree/paths.h"
#include "tree/summary.h"
#include "tree/tree.h"
#include "ui/texts.h"
#include "words/wording.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace tokiro::ui {

namespace LargestFiles {

std::int64_t cutoff(int months, std::int64_t now) {
    if (months <= 0) return now;
    const auto t = static_cast<std::time_t>(now);
    std::tm local{};
    // If local time cannot be worked out, a month counts as 30 days.
    if (!::localtime_r(&t, &local)) return now - std::int64_t{months} * 30 * 86400;
    // The same day of the month, or that month's last where it is shorter (a month before
    // 31 March is 28 February).
    const int day = local.tm_mday;
    // Months are counted in one running number so that stepping back crosses year ends: January
    // 2024 is 124 * 12 + 0 = 1488, one month less is 1487, which splits into year 123 and month
    // 11, December 2023.
    const int month = local.tm_year * 12 + local.tm_mon - months;
    const int year = month / 12, inYear = month % 12;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int fullYear = year + 1900;
    const bool leap = (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
    std::tm then{};
    then.tm_year = year;
    then.tm_mon = inYear;
    // For 31 March 2023 less one month this is min(31, 28) = 28; in 2024 the leap day makes it 29.
    // The hours stay zero, so the result is the start of that day.
    then.tm_mday = std::min(day, lengths[inYear] + (inYear == 1 && leap ? 1 : 0));
    then.tm_isdst = -1; // whatever the season then
    const std::time_t at = std::mktime(&then);
    return at == static_cast<std::time_t>(-1) ? now - std::int64_t{months} * 30 * 86400 : at;
}

std::vector<const Node*> below(const Node& folder, std::int64_t before, std::size_t limit) {
    Largest kept(limit);
    // In the tree's order, depth first, without recursion: a tree may be deep.
    std::vector<const Node*> stack(folder.children.rbegin(), folder.children.rend());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isDirectory)
            stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
        else if (before <= 0 || (n->mtime != noStamp && n->mtime < before))
            kept.offer(n);
    }
    return std::move(kept).nodes();
}

// A folder counting 10 files with 7 file nodes below it gives 3. The order of the walk does not
// matter here, as it only counts.
std::optional<std::int64_t> unlisted(const Node& folder) {
    if (!folder.isDirectory || folder.files == noCount) return std::nullopt;
    std::int64_t nodes = 0;
    std::vector<const Node*> stack{&folder};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        for (const Node* c : n->children)
            if (c->isDirectory)
                stack.push_back(c);
            else
                ++nodes;
    }
    // Held at zero, so more nodes than the folder's count never give a negative number.
    return std::max<std::int64_t>(0, std::int64_t{folder.files} - nodes);
}

} // namespace LargestFiles

LargestView::LargestView(QObject* parent)
    : QObject(parent)
    , rows_(new NodeList(this)) {}

void LargestView::setModel(Model* model) {
    if (model_ == model) return;
    // The old model must stop calling refresh before the new one is connected; the QPointer is
    // already null if that model was destroyed.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // A move to the Trash or a folder walked again changes what lies below.
    if (model_) connect(model_, &Model::resultChanged, this, &LargestView::refresh);
    emit modelChanged();
    refresh();
}

void LargestView::setFolder(const NodeRef& folder) {
    folder_ = folder;
    refresh();
}

void LargestView::setAge(int age) {
    // refresh indexes LargestFiles::ages with age_ unchecked, so an index out of range must be
    // turned away here.
    if (age < 0 || age >= static_cast<int>(std::size(LargestFiles::ages)) || age == age_) return;
    age_ = age;
    refresh();
}

QString LargestView::title() const {
    const Node* n = folder_.node();
    if (!n) return {};
    // A node without a parent is the tree's root and takes the model's title for it; other folders
    // show the last component of their name.
    const std::string name = n->parent || !model_ ? std::string(Paths::lastPathComponent(n->name))
                                                  : model_->rootTitle().toStdString();
    char buf[1024];
    std::snprintf(buf, sizeof buf, Wording::largestTitle.data(), name.c_str());
    return QString::fromUtf8(buf);
}

QStringList LargestView::ageTitles() {
    // Must keep the order of LargestFiles::ages (0, 1, 6, 12), which age_ indexes.
    return {toQString(Wording::ageAll), toQString(Wording::ageOneMonth), toQString(Wording::ageSixMonths),
            toQString(Wording::ageOneYear)};
}

void LargestView::refresh() {
    QList<NodeRef> rows;
    // Starting at 1 keeps the value above zero when the list is empty or holds only empty files.
    largest_ = 1;
    note_.clear();
    // A folder moved to the Trash since, or a tree replaced, lists nothing.
    const Node* n = folder_.node();
    if (n && (!n->isDirectory || !model_ || !Tree::attached(n, model_->root().node()))) n = nullptr;
    if (n) {
        const int months = LargestFiles::ages[age_];
        const auto now = static_cast<std::int64_t>(secondsNow());
        // For age 0 the limit passed is 0, not the present time, so files with no known time or
        // one in the future stay in the list.
        const auto found = LargestFiles::below(*n, months ? LargestFiles::cutoff(months, now) : 0);
        for (const Node* f : found) {
            rows.append(folder_.other(f));
            largest_ = std::max(largest_, f->size);
        }
        // Three outcomes: zero adds no note, a positive number is stated, and an unknown count
        // gets the general wording.
        const auto small = LargestFiles::unlisted(*n);
        if (small && *small == 0) {
            // Nothing left out for being small.
        } else if (small) {
            char buf[512];
            std::snprintf(buf, sizeof buf, Wording::unlistedCount.data(),
                          Texts::count(static_cast<double>(*small)).toUtf8().constData());
            note_ = QString::fromUtf8(buf);
        } else {
            note_ = toQString(Wording::unlistedSome);
        }
        if (months) note_ += toQString(Wording::untimedLeftOut);
    }
    rows_->set(std::move(rows));
    emit changed();
}

} // namespace tokiro::ui
