#pragma once

// The grammar of a snapshot's text, one for every reader of it: the tree's and the trend's.
// Internal to the store.
#include "store/format.h"
#include "tree/category.h"
#include "tree/tree.h"

#include "json/events.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tokiro::Records::Snapshot {

using Json::Scalar;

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
    m,
    f,
    entries,
    folders,
    seconds,
    places,
    exclude,
    excluded,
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
        if (text == "exclude") return Key::exclude;
        if (text == "excluded") return Key::excluded;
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
    case 'm':
        return Key::m;
    case 'f':
        return Key::f;
    default:
        return Key::other;
    }
}

// A node's name as the tree keeps it: the root's is its path, and a name below it that is no
// file name reads as `invalidName`.
inline std::string_view keptName(std::string_view name, int depth) {
    return depth == 0 || isValidName(name) ? name : invalidName;
}

// The snapshot's text as events for a `Sink`, which makes of them what it keeps. What a snapshot
// is, which values are taken and which refuse it, is decided here alone; a sink only adds
// refusals of its own (a text it cannot read in one pass). Nodes are named by their depth (the
// root is 0): a node's parent is the node open one level up. The sink provides:
//   bool openRoot(bool again)   the root's object opens; `again` when a root came before
//   void openNode(int depth)    a node below the root opens, the last child of depth − 1
//   bool name(std::string_view, int depth)
//                               as written; a later name replaces it. What the node keeps of it
//                               is `keptName`, which a sink asks only where it needs the name
//   void directory(int depth, bool), size(int depth, std::int64_t),
//        category(int depth, std::optional<Category>)
//   void mtime(int depth, std::int64_t), fileCount(int depth, std::int64_t)
//                               the optional time and count keys, each once it is valid
//   void loose(int depth, std::uint16_t present, const std::int64_t (&bytes)[categoryCount])
//                               the node's loose pairs, replacing any before ("l": null: none)
//   bool childrenBegin(int depth, bool read)
//                               "k" replaces the children met so far; `read` is false for null
//                               and for a node at `maxDepth`, whose list is followed, not read
//   void childrenEnd(int depth) a list that was read closes
//   bool nodeEnd(int depth)     a node closes, whole
//   void unreadableCount(std::int64_t), entryCount(std::int64_t), folderCount(std::int64_t),
//        walkSeconds(double), place(std::string path, int error)
//                               the top object's values, each once it is valid
//   void excludedCount(std::int64_t)
//                               how many entries the walk left out by them
//   void exclusion(std::string pattern)
//                               one of the patterns the walk left entries out by, in order; at
//                               most `Records::exclusionLimit`, each a string
// A `false` from the sink stops the parse as a refusal.
template <class Sink> class Grammar : public Json::Events<Grammar<Sink>> {
public:
    template <class... Args>
    explicit Grammar(Args&&... args)
        : sink(std::forward<Args>(args)...) {
        // Never more: a level of the tree is a node and its list of children.
        frames_.reserve(2 * maxDepth + 8);
    }

    Sink sink;
    bool complete = false; // the top object closed with every key it needs

    bool beginObject() {
        if (deep_.active()) return deep(true);
        if (frames_.empty()) {
            if (started_) return false;
            started_ = true;
            frames_.push_back({Frame::top});
            return true;
        }
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::root) {
                const bool again = (f.seen & bit(Key::root)) != 0;
                f.seen |= bit(Key::root);
                if (!sink.openRoot(again)) return false;
                frames_.push_back({Frame::node, 0});
                return true;
            }
            if (isRequired(f.key)) return false;
            return this->skip();
        case Frame::node:
            if (skipped(f.key)) return this->skip();
            return false;
        case Frame::kids: {
            const int depth = f.depth + 1;
            sink.openNode(depth);
            frames_.push_back({Frame::node, depth});
            return true;
        }
        case Frame::loose:
        case Frame::places:
        case Frame::excludes:
            return this->skip();
        case Frame::pair:
        case Frame::place:
            return badPart(f);
        }
        return false;
    }

    bool beginArray() {
        if (deep_.active()) return deep(false);
        if (frames_.empty()) return false;
        Frame& f = frames_.back();
        const int depth = f.depth;
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::places) {
                frames_.push_back({Frame::places});
                return true;
            }
            if (f.key == Key::exclude) {
                frames_.push_back({Frame::excludes});
                return true;
            }
            if (isRequired(f.key)) return false;
            return this->skip();
        case Frame::node:
            if (f.key == Key::l) {
                pendingPresent_ = 0;
                frames_.push_back({Frame::loose, depth});
                return true;
            }
            if (f.key == Key::k) {
                const bool read = depth < maxDepth;
                if (!sink.childrenBegin(depth, read)) return false;
                // Read without children, but a record deeper than any tree is refused whole.
                if (!read) {
                    deep_.enter(depth);
                    return true;
                }
                frames_.push_back({Frame::kids, depth});
                return true;
            }
            if (skipped(f.key)) return this->skip();
            return false;
        case Frame::kids:
            return false;
        case Frame::loose:
            frames_.push_back({Frame::pair, depth});
            return true;
        case Frame::places:
            frames_.push_back({Frame::place});
            return true;
        case Frame::excludes:
            return this->skip();
        case Frame::pair:
        case Frame::place:
            return badPart(f);
        }
        return false;
    }

    bool end() {
        if (deep_.active()) {
            deep_.end();
            return true;
        }
        const Frame f = frames_.back();
        frames_.pop_back();
        switch (f.kind) {
        case Frame::top:
            complete = (f.seen & topRequired) == topRequired;
            return complete;
        case Frame::node:
            if ((f.seen & nodeRequired) != nodeRequired) return false;
            // The root's name is the scanned path: without one the tree is nobody's.
            if (f.depth == 0 && !f.rootPath) return false;
            return sink.nodeEnd(f.depth);
        case Frame::pair:
            // A later pair of the same category replaces an earlier one.
            if (!f.bad && f.count == 2)
                if (auto c = categoryFromRaw(f.values[0])) {
                    pendingPresent_ = static_cast<std::uint16_t>(pendingPresent_ | (1u << id(*c)));
                    pendingBytes_[id(*c)] = f.values[1];
                }
            return true;
        case Frame::loose:
            sink.loose(f.depth, pendingPresent_, pendingBytes_);
            return true;
        case Frame::kids:
            sink.childrenEnd(f.depth);
            return true;
        case Frame::places:
        case Frame::excludes:
            return true;
        case Frame::place:
            // A place that is not [path, errno] is left out; the count still holds it.
            if (!f.bad && f.count == 2 && f.values[0] == 1 && isValidPath(pendingPath_))
                sink.place(std::move(pendingPath_), static_cast<int>(f.values[1]));
            pendingPath_.clear();
            return true;
        }
        return false;
    }

    bool key(std::string_view k) {
        if (deep_.active()) {
            deep_.key(k);
            return true;
        }
        Frame& f = frames_.back();
        f.key = snapshotKey(k, f.kind == Frame::top);
        return true;
    }

    bool value(const Scalar& v) {
        if (deep_.active()) return true;   // nothing below the rebuilt depth is kept
        if (frames_.empty()) return false; // a document that is a bare scalar
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::top:
            return topValue(f, v);
        case Frame::node:
            return nodeValue(f, v);
        case Frame::kids:
            return false;
        case Frame::loose:
        case Frame::places:
            return true; // a bare value is no pair, no place
        case Frame::excludes:
            // What is no pattern is left out; the tree does not depend on them.
            if (v.type == Scalar::string && f.count < Records::exclusionLimit) {
                ++f.count;
                sink.exclusion(std::string(v.text));
            }
            return true;
        case Frame::pair:
            if (f.count < 2 && !pairNumber(v, f.values[f.count])) f.bad = true;
            ++f.count;
            return true;
        case Frame::place:
            if (f.count == 0 && v.type == Scalar::string) {
                pendingPath_.assign(v.text);
                f.values[0] = 1;
            } else if (f.count == 1 && v.type == Scalar::integer && v.i >= 0 && v.i <= 4095) {
                f.values[1] = v.i;
            } else {
                f.bad = true;
            }
            ++f.count;
            return true;
        }
        return false;
    }

private:
    using Key = SnapshotKey;
    static constexpr unsigned bit(Key k) { return 1u << static_cast<unsigned>(k); }
    static constexpr unsigned topRequired = bit(Key::version) | bit(Key::unreadable) | bit(Key::root);
    static constexpr unsigned nodeRequired = bit(Key::n) | bit(Key::d) | bit(Key::s);
    static bool isRequired(Key k) { return k == Key::version || k == Key::unreadable || k == Key::root; }
    // A node's containers that are read as none: unknown keys, and optional ones that hold no number.
    static bool skipped(Key k) { return k == Key::other || k == Key::m || k == Key::f; }

    struct Frame {
        enum Kind { top, node, kids, loose, pair, places, place, excludes } kind;
        int depth = 0;
        Key key = Key::none;
        unsigned seen = 0;
        // A loose pair's or a place's two values, as far as read.
        int count = 0;
        bool bad = false;
        std::int64_t values[2] = {0, 0};
        bool rootPath = false; // the root's last name is a valid path
    };

    bool deep(bool object) {
        switch (deep_.begin(object)) {
        case DeepNodes::Step::follow:
            return true;
        case DeepNodes::Step::skip:
            return this->skip();
        case DeepNodes::Step::refuse:
            break;
        }
        return false;
    }

    // A container inside a pair or a place: it is none, and what it holds is skipped.
    bool badPart(Frame& f) {
        f.bad = true;
        if (f.kind == Frame::pair) ++f.count;
        return this->skip();
    }

    bool topValue(Frame& f, const Scalar& v) {
        switch (f.key) {
        case Key::version:
        case Key::unreadable:
            if (v.type != Scalar::integer) return false;
            if (f.key == Key::unreadable) sink.unreadableCount(v.i);
            f.seen |= bit(f.key);
            return true;
        // The optional counts: a value they cannot be leaves them unknown.
        case Key::entries:
        case Key::folders:
        case Key::excluded:
            if (v.type == Scalar::integer && v.i >= 0) {
                if (f.key == Key::entries)
                    sink.entryCount(v.i);
                else if (f.key == Key::folders)
                    sink.folderCount(v.i);
                else
                    sink.excludedCount(v.i);
            }
            return true;
        case Key::seconds: {
            const double d = v.type == Scalar::integer ? static_cast<double>(v.i) : v.d;
            if ((v.type == Scalar::integer || v.type == Scalar::real) && std::isfinite(d) && d >= 0)
                sink.walkSeconds(d);
            return true;
        }
        case Key::other:
        case Key::places:
        case Key::exclude:
            return true;
        default:
            return false;
        }
    }

    bool nodeValue(Frame& f, const Scalar& v) {
        const int depth = f.depth;
        switch (f.key) {
        case Key::n:
            if (v.type != Scalar::string) return false;
            if (depth == 0) f.rootPath = isValidPath(v.text);
            if (!sink.name(v.text, depth)) return false;
            break;
        case Key::d:
            if (v.type != Scalar::boolean) return false;
            sink.directory(depth, v.b);
            break;
        case Key::s:
            if (v.type != Scalar::integer) return false;
            sink.size(depth, v.i);
            break;
        case Key::c:
            if (v.type == Scalar::integer)
                sink.category(depth, categoryFromRaw(v.i));
            else if (v.type == Scalar::bigInteger || v.type == Scalar::null)
                sink.category(depth, std::nullopt);
            else
                return false;
            break;
        case Key::l:
            if (v.type != Scalar::null) return false;
            pendingPresent_ = 0;
            sink.loose(depth, pendingPresent_, pendingBytes_);
            break;
        case Key::k:
            if (v.type != Scalar::null) return false;
            if (!sink.childrenBegin(depth, false)) return false;
            break;
        // Optional, added after the first records: a value they cannot be leaves them unknown.
        case Key::m:
            if (v.type == Scalar::integer) sink.mtime(depth, v.i);
            return true;
        case Key::f:
            if (v.type == Scalar::integer && v.i >= 0) sink.fileCount(depth, v.i);
            return true;
        case Key::other:
            return true;
        default:
            return false;
        }
        f.seen |= bit(f.key);
        return true;
    }

    std::vector<Frame> frames_;
    DeepNodes deep_; // below the depth rebuilt
    bool started_ = false;
    // The loose pairs of the array being read ("l" arrays do not nest).
    std::uint16_t pendingPresent_ = 0;
    std::int64_t pendingBytes_[categoryCount] = {};
    std::string pendingPath_; // of the place being read
};

} // namespace tokiro::Records::Snapshot
