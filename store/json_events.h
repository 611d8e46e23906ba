#pragma once

// The piecewise JSON events every reader of the record files is built on. Internal to the store.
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

inline json::parse_options options() {
    json::parse_options opt;
    // Each level of the tree is two levels of JSON; deeper nesting than a few hundred is no
    // record of ours, and the parser recurses on nesting.
    opt.max_depth = 4 * maxDepth + 16;
    return opt;
}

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
