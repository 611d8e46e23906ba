/*
 * Keeps per-category byte counts in little memory, grows and frees the node tree, and bounds the
 * list of unreadable places. A Loose pairs a bit mask with a packed array, where a category's
 * position is the number of lower bits set; mask and array must change together. During a walk
 * places go through keepPlace, and settlePlaces has to run once the count of unreadable places is
 * final.
 */
#include "scan/node.h"

#include "scan/paths.h"
#include "scan/sizes.h"

#include <algorithm>

namespace tokiro {

// Steps from the start, as the mask gives no direct way to the i-th category; `i` must be below
// size().
Loose::Entry Loose::Entries::operator[](std::size_t i) const {
    auto it = begin();
    for (; i > 0; --i)
        ++it;
    return *it;
}

Loose::Loose(const Loose& other)
    : mask_(other.mask_) {
    if (const auto n = other.count()) {
        values_ = std::make_unique<std::int64_t[]>(n);
        std::copy_n(other.values_.get(), n, values_.get());
    }
}

Loose& Loose::operator=(const Loose& other) {
    // The copy is made before anything is replaced, so a failed allocation leaves this object as
    // it was. Assigning the temporary uses the move assignment.
    if (this != &other) *this = Loose(other);
    return *this;
}

Loose Loose::fromDense(std::uint16_t present, const std::int64_t (&bytes)[categoryCount]) {
    Loose out;
    // Bits beyond the known categories are cleared, since each set bit would claim a slot that the
    // loop below never fills.
    out.mask_ = static_cast<std::uint16_t>(present & ((1u << categoryCount) - 1));
    if (const auto n = out.count()) {
        out.values_ = std::make_unique<std::int64_t[]>(n);
        std::size_t i = 0;
        for (int c = 0; c < categoryCount; ++c)
            if (out.mask_ & (1u << c)) out.values_[i++] = bytes[c];
    }
    return out;
}

bool operator==(const Loose& a, const Loose& b) {
    // Equal masks mean equally long arrays, so the masks must be compared first. A category
    // present with 0 bytes differs from an absent one.
    return a.mask_ == b.mask_ && std::equal(a.values_.get(), a.values_.get() + a.count(), b.values_.get());
}

std::int64_t& Loose::slot(Category c) {
    const auto bit = static_cast<std::uint16_t>(1u << id(c));
    // Counts lower bits only, so the position is the same before and after the category is added.
    // With categories 1 and 4 present, adding 2 gives position 1 and moves the value of 4 to
    // position 2.
    const std::size_t at = index(c);
    if (!(mask_ & bit)) {
        // Grow by exactly one: a folder holds few categories, and memory per folder counts.
        const std::size_t n = count();
        auto grown = std::make_unique<std::int64_t[]>(n + 1);
        std::copy_n(values_.get(), at, grown.get());
        grown[at] = 0;
        std::copy_n(values_.get() + at, n - at, grown.get() + at + 1);
        // Frees the old array, so references from earlier calls and any Entries taken before no
        // longer hold.
        values_ = std::move(grown);
        mask_ = static_cast<std::uint16_t>(mask_ | bit);
    }
    return values_[at];
}

std::int64_t Loose::get(Category c) const {
    return mask_ & (1u << id(c)) ? values_[index(c)] : 0;
}

// Adding 0 bytes still makes the category present.
void Loose::add(Category c, std::int64_t bytes) {
    std::int64_t& value = slot(c);
    value = addSizes(value, bytes);
}
void Loose::set(Category c, std::int64_t bytes) {
    slot(c) = bytes;
}

std::int64_t Loose::total() const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count(); ++i)
        sum = addSizes(sum, values_[i]);
    return sum;
}

Node::~Node() {
    // The work list lives on the heap. Each node hands over its children before it is freed, so a
    // chain of single folders keeps the list at one element.
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> last = std::move(pending.back());
        pending.pop_back();
        for (auto& child : last->children)
            pending.push_back(std::move(child));
        last->children.clear();
    } // `last` goes here with no children left, so no destructor below it recurses
}

std::string Node::path() const {
    if (!parent) return name;
    return Paths::join(parent->path(), name);
}

// The returned pointer stays valid as more children are added, because the vector moves the owning
// pointers and not the nodes.
Node* Node::addChild(std::string childName, bool childIsDirectory, std::optional<Category> childCategory) {
    children.push_back(std::make_unique<Node>(std::move(childName), childIsDirectory, childCategory, this));
    return children.back().get();
}

} // namespace tokiro

namespace tokiro {

namespace {

void firstByPath(std::vector<UnreadablePlace>& places) {
    std::sort(places.begin(), places.end(), [](const UnreadablePlace& a, const UnreadablePlace& b) {
        // Ties on the path are ordered by error, so the kept list does not depend on the order of
        // arrival.
        return a.path != b.path ? a.path < b.path : a.error < b.error;
    });
    if (places.size() > ScanResult::placeLimit) places.resize(ScanResult::placeLimit);
}

} // namespace

void ScanResult::keepPlace(std::vector<UnreadablePlace>& places, UnreadablePlace place) {
    places.push_back(std::move(place));
    // Cutting from 2,000 back to 1,000 means a sort once per 1,000 further places, not at each
    // one.
    if (places.size() >= 2 * placeLimit) firstByPath(places);
}

void ScanResult::settlePlaces() {
    firstByPath(places);
    // Compared after the cut: 1,500 unreadable with 1,000 kept sets the flag, and so does a count
    // with no places listed.
    placesCut = unreadable > static_cast<std::int64_t>(places.size());
}

} // namespace tokiro
