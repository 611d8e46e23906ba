#pragma once

// Boost.JSON's piecewise callbacks as whole keys, strings and numbers: what every reader of JSON
// here (the record files, the imported exports) is built on.
#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tokiro::Json {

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
    double d = 0;      // a real exactly as written, or a big integer
    double parsed = 0; // a real as the parser converted it, which may be a unit off in the last place
    bool b = false;
};

// Turns the parser's piecewise callbacks into whole keys, strings and numbers, and swallows
// any value the consumer chose to skip. `Consumer` provides beginObject/beginArray/end/key/value.
template <class Consumer> class Events {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    // Names and paths are short; a longer string is no record of ours. A consumer may declare
    // its own limits: the parser takes the handler's.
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
        v.parsed = d;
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

// The parser's options for a reader that follows at most `depth` levels of nesting: the parser
// recurses on nesting, so nothing deeper is followed.
inline json::parse_options parseOptions(std::size_t depth) {
    json::parse_options opt;
    opt.max_depth = depth;
    return opt;
}

} // namespace tokiro::Json
