/*
 * Turns scan results and the history index into JSON text, and reads the index back. Writing
 * appends to one string through a small writer that knows JSON's tokens but leaves commas and
 * nesting to its callers. Reading feeds parser events into a handler that fills entries in place
 * and checks each as it closes, then sorts and trims them. The rules for names, paths, dates and
 * file names come first, and the index reader applies them to each entry.
 */
#include "store/format.h"

#include "store/fold.h"
#include "tree/paths.h"
#include "tree/utf8.h"

#include "json/events.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <unordered_map>

namespace tokiro::Records {

// The forbidden set is given with its length of 2, since a plain literal would end at the NUL and
// let names with a NUL byte through.
bool isValidName(std::string_view name) {
    return !name.empty() && name.size() <= maxNameBytes && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isValidPath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.size() < maxPathBytes && !Paths::hasNul(path);
}

std::string importPlace(std::string_view origin, std::string_view root) {
    std::string place(origin);
    place += ':';
    place += root;
    return place;
}

// Undoes importPlace by cutting at the first colon, so the root may hold colons but the origin may
// not: "a:/b:c" gives "a" and "/b:c". An empty origin or a root that is not an absolute path gives
// nothing.
std::optional<std::pair<std::string, std::string>> splitImportPlace(std::string_view place) {
    const auto colon = place.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    std::string_view root = place.substr(colon + 1);
    if (!isValidPath(root) || Paths::hasNul(place)) return std::nullopt;
    return std::pair{std::string(place.substr(0, colon)), std::string(root)};
}

bool isValidPlace(std::string_view kind, std::string_view place) {
    if (kind == importKind) return splitImportPlace(place).has_value();
    return isValidPath(place);
}

// Accepts the shape fileName produces, such as "20240131-235959.json" or "20240131-235959-2.json".
// Each part of the stamp is held to its own range, without looking at the calendar.
bool isRecordName(std::string_view name) {
    constexpr std::string_view extension = ".json";
    if (!name.ends_with(extension)) return false;
    name.remove_suffix(extension.size());
    // The stamp. fileName's range of times gives years of exactly four digits.
    if (name.size() < 15 || name[8] != '-') return false;
    // Reads `count` digits starting at `from`. The length check above keeps each of these reads
    // inside the name.
    auto field = [&](std::size_t from, std::size_t count, int low, int high) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            value = value * 10 + (name[i] - '0');
        }
        return value >= low && value <= high;
    };
    // 60 is a valid second because a tm allows for a leap second.
    if (!field(0, 4, 0, 9999) || !field(4, 2, 1, 12) || !field(6, 2, 1, 31) || !field(9, 2, 0, 23) ||
        !field(11, 2, 0, 59) || !field(13, 2, 0, 60))
        return false;
    std::string_view suffix = name.substr(15);
    if (suffix.empty()) return true;
    // "-N" as std::to_string writes an int of at least 2: no sign, no leading zero.
    if (suffix.size() < 2 || suffix[0] != '-' || suffix[1] < '1' || suffix[1] > '9') return false;
    int n = 0;
    // from_chars reports a number too big for int in `ec`, and stops early at a character that is
    // no digit, so the end must be checked too: "-2x" fails there.
    auto r = std::from_chars(suffix.data() + 1, suffix.data() + suffix.size(), n);
    return r.ec == std::errc() && r.ptr == suffix.data() + suffix.size() && n >= 2;
}

bool isValidDate(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) <= maxDateSeconds;
}

// A root, at depth 0, keeps its name because that is a whole path with slashes, which isValidName
// would refuse. Names below it are replaced by `invalidName` when they fail.
std::string nodeName(std::string stored, int depth) {
    if (depth > 0 && !isValidName(stored)) return std::string(invalidName);
    return stored;
}

// The stamp is in local time and counts whole seconds, rounded down also before 1970: -0.5 becomes
// -1. A suffix below 2 is not written, so the first file of a second has a bare stamp and the next
// can be "-2".
std::optional<std::string> fileName(double seconds, int suffix) {
    if (!std::isfinite(seconds)) return std::nullopt;
    double whole = std::floor(seconds);
    // Keep well inside time_t and a four-or-more-digit year that localtime can represent.
    if (whole < -6.0e10 || whole > 2.5e11) return std::nullopt;
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    char stamp[64];
    int n = std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (n <= 0 || n >= static_cast<int>(sizeof stamp)) return std::nullopt;
    std::string name(stamp, static_cast<std::size_t>(n));
    if (suffix >= 2) name += "-" + std::to_string(suffix);
    return name + ".json";
}

// ---- writing ----

namespace {

class Writer {
public:
    std::string out;

    void raw(std::string_view s) { out.append(s); }

    void integer(std::int64_t v) {
        // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

    // Integral dates as plain integers; others in the shortest form that reads back the same.
    void number(double v) {
        // The bound is 2^53, below which a double holds each whole number exactly and the cast
        // loses nothing. NaN and infinities have no form in JSON, so callers must rule them out
        // first.
        if (std::trunc(v) == v && std::fabs(v) < 9007199254740992.0) {
            integer(static_cast<std::int64_t>(v));
            return;
        }
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

    // Copies runs of plain ASCII in one go and stops only at bytes that need care. The result is
    // valid UTF-8 whatever the input holds, since a broken sequence is replaced byte by byte.
    void string(std::string_view s) {
        static constexpr char hex[] = "0123456789abcdef";
        out.push_back('"');
        auto p = reinterpret_cast<const unsigned char*>(s.data());
        auto end = p + s.size();
        while (p < end) {
            auto run = p;
            while (run < end && *run >= 0x20 && *run < 0x80 && *run != '"' && *run != '\\')
                ++run;
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
            p = run;
            if (p == end) break;
            unsigned char b = *p;
            if (b == '"' || b == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(b));
                ++p;
            } else if (b < 0x20) {
                out.append("\\u00");
                out.push_back(hex[b >> 4]);
                out.push_back(hex[b & 15]);
                ++p;
            } else if (std::size_t n = Utf8::sequenceLength(p, end)) {
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
            } else {
                out.append("\xEF\xBF\xBD"); // U+FFFD for a byte that starts no character
                ++p;
            }
        }
        out.push_back('"');
    }

    // Below `maxDepth` nothing is written: readers would drop it, and a file of ours must
    // never nest deeper than a reader takes.
    void node(const Node& n, int depth) {
        raw("{\"n\":");
        string(n.name);
        raw(n.isDirectory ? ",\"d\":true,\"s\":" : ",\"d\":false,\"s\":");
        integer(n.size);
        if (n.category) {
            raw(",\"c\":");
            integer(id(*n.category));
        }
        // Optional: records from before read as not knowing them, and readers from before skip
        // them.
        if (n.mtime != noStamp) {
            raw(",\"m\":");
            integer(n.mtime);
        }
        if (n.isDirectory && n.files != noCount) {
            raw(",\"f\":");
            integer(n.files);
        }
        // Children left out by staysNode in the loop below are counted here. Both use the same
        // test, so a child is either folded into the buckets or kept as a node, not both.
        Loose loose = compactedLoose(n);
        if (!loose.empty()) {
            raw(",\"l\":[");
            bool first = true;
            for (const auto& [c, bytes] : loose.entries()) {
                raw(first ? "[" : ",[");
                first = false;
                integer(id(c));
                out.push_back(',');
                integer(bytes);
                out.push_back(']');
            }
            out.push_back(']');
        }
        // Also tells whether the "k" array was opened: it is begun by the first child that is
        // written, and closed only then.
        bool first = true;
        for (const auto& child : n.children) {
            if (depth >= maxDepth) break;
            if (!staysNode(*child)) continue;
            raw(first ? ",\"k\":[" : ",");
            first = false;
            node(*child, depth + 1);
        }
        if (!first) out.push_back(']');
        out.push_back('}');
    }
};

} // namespace

std::string storedText(std::string_view text) {
    return Utf8::mended(text);
}

std::string encodeSnapshot(const ScanResult& result) {
    Writer w;
    w.raw("{\"version\":1,\"unreadable\":");
    w.integer(result.unreadable);
    // Optional: records from before they were kept read as not knowing them, and readers from
    // before ignore them.
    if (result.entries) {
        w.raw(",\"entries\":");
        w.integer(*result.entries);
    }
    if (result.folders) {
        w.raw(",\"folders\":");
        w.integer(*result.folders);
    }
    // A duration that is negative or not finite is left out, so it reads as unknown; number()
    // could not write the latter as JSON.
    if (result.seconds && std::isfinite(*result.seconds) && *result.seconds >= 0) {
        w.raw(",\"seconds\":");
        w.number(*result.seconds);
    }
    if (!result.places.empty()) {
        w.raw(",\"places\":[");
        const std::size_t n = std::min(result.places.size(), ScanResult::placeLimit);
        for (std::size_t i = 0; i < n; ++i) {
            w.raw(i ? ",[" : "[");
            w.string(result.places[i].path);
            w.out.push_back(',');
            w.integer(result.places[i].error);
            w.out.push_back(']');
        }
        w.out.push_back(']');
    }
    // Optional too: what the walk left out, so that a comparison can tell two ways of counting.
    if (!result.exclusions.empty()) {
        w.raw(",\"exclude\":[");
        const std::size_t n = std::min<std::size_t>(result.exclusions.size(), exclusionLimit);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) w.out.push_back(',');
            w.string(result.exclusions[i]);
        }
        w.out.push_back(']');
        // Written only beside the exclusions it belongs to, and only when something was left out.
        if (result.excluded > 0) {
            w.raw(",\"excluded\":");
            w.integer(result.excluded);
        }
    }
    w.raw(",\"root\":");
    if (result.root) {
        w.node(*result.root, 0);
    } else {
        // With no tree an empty folder is written, so "root" is present in each snapshot.
        w.raw("{\"n\":\"\",\"d\":true,\"s\":0}");
    }
    w.out.push_back('}');
    // `out` is a member, not a local variable, so without the move the whole text would be copied.
    return std::move(w.out);
}

// One date out of range gives up the whole index, because readIndex would silently drop that entry
// when the text is read back.
std::optional<std::string> encodeIndex(const std::vector<HistoryEntry>& entries) {
    Writer w;
    w.out.push_back('[');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (!isValidDate(e.date)) return std::nullopt;
        w.raw(i ? ",{\"id\":" : "{\"id\":");
        w.string(e.id);
        w.raw(",\"date\":");
        w.number(e.date);
        w.raw(",\"kind\":");
        w.string(e.kind);
        w.raw(",\"path\":");
        w.string(e.path);
        w.raw(",\"total\":");
        w.integer(e.total);
        w.raw(",\"free\":");
        w.integer(e.free);
        // Optional: indexes from before lack it, and readers from before skip it.
        if (e.size) {
            w.raw(",\"size\":");
            w.integer(*e.size);
        }
        w.out.push_back('}');
    }
    w.out.push_back(']');
    return std::move(w.out);
}

// Entries of equal date keep their order, so sorting again changes nothing. The comparison needs
// dates that are not NaN; those from readIndex have passed isValidDate.
void sortNewestFirst(std::vector<HistoryEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; });
}

namespace {

// Sorts and keeps what readIndex keeps. Dropping an entry never changes what is kept of the
// entries after it, so applying this to a prefix of the file and again later gives the same
// result as applying it once to the whole.
void capIndex(std::vector<HistoryEntry>& entries) {
    sortNewestFirst(entries);
    // Choosing and moving are separate passes: the map's keys point into the entries' paths, and
    // moving a string can invalidate a view of it. The map is gone before the first move.
    std::vector<bool> keep(entries.size(), false);
    {
        std::unordered_map<std::string_view, int> perPlace; // views into entries that stay put here
        std::size_t kept = 0;
        // Going newest first, each place keeps its latest `keepPerPlace` entries. One over that
        // share does not count towards `maxIndexEntries`, so a busy place cannot push out the
        // others.
        for (std::size_t i = 0; i < entries.size() && kept < maxIndexEntries; ++i)
            if (++perPlace[entries[i].path] <= keepPerPlace) {
                keep[i] = true;
                ++kept;
            }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keep[i]) {
            // Closes the gaps in order. The test avoids moving an entry onto itself while nothing
            // has been dropped yet.
            if (out != i) entries[out] = std::move(entries[i]);
            ++out;
        }
    entries.resize(out);
}

} // namespace

// ---- reading ----

namespace {

using Json::Events;
using Json::Scalar;
namespace json = boost::json;

// `depth_` is 0 outside the list, 1 inside it and 2 inside an entry. Returning false refuses the
// text as no index, while an entry that is merely invalid is dropped and reading goes on.
class IndexEvents : public Events<IndexEvents> {
public:
    std::vector<HistoryEntry> entries;
    bool complete = false;

    bool beginObject() {
        if (depth_ == 1) {
            // The entry is added before its values are known; value() fills it through
            // entries.back(), and end() removes it if it fails.
            entries.emplace_back();
            seen_ = 0;
            key_ = Key::none;
            ++depth_;
            return true;
        }
        // Nested values are passed over only under an unknown key or "size", without touching
        // `depth_`. Under a required key they refuse the text.
        if (depth_ == 2 && (key_ == Key::other || key_ == Key::size)) return skip();
        return false;
    }
    bool beginArray() {
        // `started_` stays set after the list closes, so only one outermost list is taken.
        if (depth_ == 0 && !started_) {
            started_ = true;
            ++depth_;
            return true;
        }
        if (depth_ == 2 && (key_ == Key::other || key_ == Key::size)) return skip();
        return false;
    }
    bool end() {
        --depth_;
        if (depth_ == 0) {
            complete = true;
            return true;
        }
        // A missing required key refuses the whole index, whereas a value that breaks the rules
        // below costs only its own entry.
        if ((seen_ & allSeen) != allSeen) return false;
        const HistoryEntry& e = entries.back();
        if (!isRecordName(e.id) || !isValidPlace(e.kind, e.path) || !isValidDate(e.date)) {
            // capIndex leaves at most `maxIndexEntries`, so at least three times that many must
            // arrive before it sorts again. It may reorder the list, which is fine here because
            // the last entry is already complete.
            entries.pop_back();
        } else if (entries.size() >= 4 * maxIndexEntries) {
            // A huge index is held at a few thousand entries however long it is.
            capIndex(entries);
        }
        return true;
    }
    bool key(std::string_view k) {
        key_ = k == "id"      ? Key::id
               : k == "date"  ? Key::date
               : k == "kind"  ? Key::kind
               : k == "path"  ? Key::path
               : k == "total" ? Key::total
               : k == "free"  ? Key::free
               : k == "size"  ? Key::size
                              : Key::other;
        return true;
    }
    bool value(const Scalar& v) {
        // A bare value in the list, or in place of it, is refused.
        if (depth_ != 2) return false;
        HistoryEntry& e = entries.back();
        switch (key_) {
        case Key::id:
        case Key::kind:
        case Key::path:
            if (v.type != Scalar::string) return false;
            (key_ == Key::id ? e.id : key_ == Key::kind ? e.kind : e.path).assign(v.text);
            break;
        // Both whole and fractional numbers are taken, since Writer::number writes either.
        case Key::date:
            if (v.type == Scalar::integer)
                e.date = static_cast<double>(v.i);
            else if (v.type == Scalar::bigInteger || v.type == Scalar::real)
                e.date = v.d;
            else
                return false;
            break;
        case Key::total:
        case Key::free:
            if (v.type != Scalar::integer) return false;
            (key_ == Key::total ? e.total : e.free) = v.i;
            break;
        // Returns before `seen_` is updated, as this key is not among the required ones.
        case Key::size:
            // Optional: a value it cannot be leaves it unknown, as if it were not there.
            e.size = v.type == Scalar::integer ? std::optional(v.i) : std::nullopt;
            return true;
        case Key::other:
            return true;
        case Key::none:
            return false;
        }
        // One bit per key by its place in the enum: id sets 1, date 2, free 32. A repeated key
        // sets the same bit again and its last value stays.
        seen_ |= 1u << static_cast<unsigned>(key_);
        return true;
    }

private:
    // The six required keys must stay first, since `allSeen` is 63, the sum of their bits. A new
    // optional key belongs after `free`.
    enum class Key { id, date, kind, path, total, free, size, other, none };
    static constexpr unsigned allSeen = (1u << 6) - 1; // the keys before `size`: all required
    int depth_ = 0;
    bool started_ = false;
    unsigned seen_ = 0;
    Key key_ = Key::none;
};

} // namespace

std::optional<std::vector<HistoryEntry>> readIndex(std::string_view text) {
    json::basic_parser<IndexEvents> parser{Json::parseOptions(maxJsonDepth)};
    json::error_code ec;
    // The parser stops quietly after one whole value: whatever follows must not be ignored.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // The text counts only if it was used up without error and its outermost list was closed.
    if (ec || used != text.size() || !parser.done() || !parser.handler().complete) return std::nullopt;
    auto entries = std::move(parser.handler().entries);
    // Needed even for a short index: end() trims only long ones, and this also puts the result
    // newest first.
    capIndex(entries);
    return entries;
}

} // namespace tokiro::Records
