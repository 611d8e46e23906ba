#pragma once

// The rules of a snapshot's text that its readers share. Internal to the store.
#include "scan/tree.h"
#include "store/format.h"

#include "json/events.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tokiro::Records::JsonEvents {

namespace json = boost::json;
using Json::Events;
using Json::Scalar;

// The JSON nesting a record of `Tree::maxDepth` levels takes: each level of the tree is two
// levels of JSON (a node and its list of children), below the top object and the root; the
// deepest node's loose pairs and a little room for values a later version adds. The parser
// recurses on nesting, so nothing deeper is followed.
inline constexpr std::size_t maxJsonDepth = 2 * static_cast<std::size_t>(Tree::maxDepth) + 16;

inline json::parse_options options() {
    json::parse_options opt;
    opt.max_depth = maxJsonDepth;
    return opt;
}

// The nodes below those a reader rebuilds (`maxDepth`): only their nesting is followed, so that
// a record deeper than `Tree::maxDepth` is refused whole, while anything else they hold is
// ignored as an unknown value is. The containers followed alternate, a list of children, then a
// node in it, then the node's own list of children; everything else is skipped unread. Nothing
// is kept per level: the memory is the same whatever the depth.
class DeepNodes {
public:
    enum class Step { follow, skip, refuse };

    bool active() const { return levels_ > 0; }
    // The children's list ("k") of a node at `depth` opens, which the reader does not rebuild.
    void enter(int depth) {
        base_ = depth;
        levels_ = 1;
        keyIsKids_ = false;
    }
    // A container opens inside the followed part.
    Step begin(bool object) {
        if (levels_ % 2 == 1) { // in a list of children: an object is a node one level deeper
            if (!object) return Step::skip;
            if (base_ + (levels_ + 1) / 2 > Tree::maxDepth) return Step::refuse;
        } else if (object || !keyIsKids_) { // in a node: only its list of children is followed
            return Step::skip;
        }
        ++levels_;
        keyIsKids_ = false;
        return Step::follow;
    }
    // A followed container closes.
    void end() { --levels_; }
    // A key of a followed node.
    void key(std::string_view k) { keyIsKids_ = k == "k"; }

private:
    int base_ = 0;
    int levels_ = 0; // containers open in the followed part: odd in a list, even in a node
    bool keyIsKids_ = false;
};

// A number of a loose (category, bytes) pair: an integer, or a real with no fraction that fits.
inline bool pairNumber(const Scalar& v, std::int64_t& out) {
    if (v.type == Scalar::integer) {
        out = v.i;
        return true;
    }
    if (v.type == Scalar::real && std::trunc(v.d) == v.d && std::fabs(v.d) < 9.2e18) {
        out = static_cast<std::int64_t>(v.d);
        return true;
    }
    return false;
}

// The keys of a snapshot's text: the top object's, and a node's one-letter ones. Anything else is
// `other`, which readers skip.
enum class SnapshotKey {
    none,
    version,
    unreadable,
    root,
    n,
    d,
    s,
    c,
    l,
    k,
    entries,
    folders,
    seconds,
    places,
    other
};

inline SnapshotKey snapshotKey(std::string_view text, bool topLevel) {
    using Key = SnapshotKey;
    if (topLevel) {
        if (text == "version") return Key::version;
        if (text == "unreadable") return Key::unreadable;
        if (text == "root") return Key::root;
        if (text == "entries") return Key::entries;
        if (text == "folders") return Key::folders;
        if (text == "seconds") return Key::seconds;
        if (text == "places") return Key::places;
        return Key::other;
    }
    if (text.size() != 1) return Key::other;
    switch (text[0]) {
    case 'n':
        return Key::n;
    case 'd':
        return Key::d;
    case 's':
        return Key::s;
    case 'c':
        return Key::c;
    case 'l':
        return Key::l;
    case 'k':
        return Key::k;
    default:
        return Key::other;
    }
}

} // namespace tokiro::Records::JsonEvents
