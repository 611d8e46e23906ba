#pragma once

// The piecewise JSON events every reader of the record files is built on. Internal to the store.
#include "scan/tree.h"
#include "store/format.h"

#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tokiro::Records::JsonEvents {

namespace json = boost::json;

// One JSON scalar, whole.
struct Scalar {
    enum Type { string, integer, bigInteger, real, boolean, null };
    explicit Scalar(Type t, std::string_view s = {})
        : type(t)
        , text(s) {}
    Type type;
    std::string_view text; // string contents, or the number's text
    std::int64_t i = 0;
    double d = 0;
    bool b = false;
};

// Turns the parser's piecewise callbacks into whole keys, strings and numbers, and swallows
// any value the consumer chose to skip. `Consumer` provides beginObject/beginArray/end/key/value.
template <class Consumer> class Events {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    // Names and paths are short; a longer string is no record of ours.
    static constexpr std::size_t max_string_size = 1 << 20;
    static constexpr std::size_t max_key_size = 1 << 10;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code& ec) { return begin(ec, true); }
    bool on_object_end(std::size_t, json::error_code& ec) { return finish(ec); }
    bool on_array_begin(json::error_code& ec) { return begin(ec, false); }
    bool on_array_end(std::size_t, json::error_code& ec) { return finish(ec); }
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        if (!skipping_) buf_.append(s.data(), s.size());
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code& ec) {
        if (skipping_) return true;
        // Most keys come whole: no copy then.
        if (buf_.empty()) return check(self().key({s.data(), s.size()}), ec);
        buf_.append(s.data(), s.size());
        bool ok = self().key(buf_);
        buf_.clear();
        return check(ok, ec);
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        if (!skipping_) buf_.append(s.data(), s.size());
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
        if (skipping_) return true;
        if (buf_.empty()) return check(self().value(Scalar(Scalar::string, {s.data(), s.size()})), ec);
        buf_.append(s.data(), s.size());
        Scalar v(Scalar::string, buf_);
        bool ok = self().value(v);
        buf_.clear();
        return check(ok, ec);
    }
    bool on_number_part(json::string_view s, json::error_code&) {
        if (!skipping_) buf_.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, json::error_code& ec) {
        buf_.clear();
        if (skipping_) return true;
        Scalar v(Scalar::integer);
        v.i = i;
        return check(self().value(v), ec);
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code& ec) {
        buf_.clear();
        if (skipping_) return true;
        Scalar v(u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? Scalar::integer
                                                                              : Scalar::bigInteger);
        v.i = static_cast<std::int64_t>(u);
        v.d = static_cast<double>(u);
        return check(self().value(v), ec);
    }
    bool on_double(double d, json::string_view s, json::error_code& ec) {
        if (skipping_) {
            buf_.clear();
            return true;
        }
        buf_.append(s.data(), s.size());
        Scalar v(Scalar::real, buf_);
        // The parser's own conversion may be off by one unit in the last place; dates must
        // read back exactly as written.
        auto r = std::from_chars(buf_.data(), buf_.data() + buf_.size(), v.d);
        if (r.ec != std::errc() || r.ptr != buf_.data() + buf_.size()) v.d = d;
        if (!std::isfinite(v.d)) v.d = d;
        bool ok = self().value(v);
        buf_.clear();
        return check(ok, ec);
    }
    bool on_bool(bool b, json::error_code& ec) {
        if (skipping_) return true;
        Scalar v(Scalar::boolean);
        v.b = b;
        return check(self().value(v), ec);
    }
    bool on_null(json::error_code& ec) {
        if (skipping_) return true;
        return check(self().value(Scalar(Scalar::null)), ec);
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

protected:
    // Called from beginObject/beginArray: the container just opened is ignored with all it holds.
    bool skip() {
        skipping_ = 1;
        return true;
    }

private:
    Consumer& self() { return static_cast<Consumer&>(*this); }
    static bool check(bool ok, json::error_code& ec) {
        if (!ok) ec = json::error::syntax; // the consumer rejected the document
        return ok;
    }
    bool begin(json::error_code& ec, bool object) {
        if (skipping_) {
            ++skipping_;
            return true;
        }
        return check(object ? self().beginObject() : self().beginArray(), ec);
    }
    bool finish(json::error_code& ec) {
        if (skipping_) {
            --skipping_;
            return true;
        }
        return check(self().end(), ec);
    }

    std::string buf_;
    std::size_t skipping_ = 0;
};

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
