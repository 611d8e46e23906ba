#include "store/format.h"

#include "scan/paths.h"
#include "scan/utf8.h"
#include "store/fold.h"
#include "store/json_events.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <unordered_map>

namespace tokiro::Records {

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

bool isRecordName(std::string_view name) {
    constexpr std::string_view extension = ".json";
    if (!name.ends_with(extension)) return false;
    name.remove_suffix(extension.size());
    // The stamp. fileName's range of times gives years of exactly four digits.
    if (name.size() < 15 || name[8] != '-') return false;
    auto field = [&](std::size_t from, std::size_t count, int low, int high) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            value = value * 10 + (name[i] - '0');
        }
        return value >= low && value <= high;
    };
    if (!field(0, 4, 0, 9999) || !field(4, 2, 1, 12) || !field(6, 2, 1, 31) || !field(9, 2, 0, 23) ||
        !field(11, 2, 0, 59) || !field(13, 2, 0, 60))
        return false;
    std::string_view suffix = name.substr(15);
    if (suffix.empty()) return true;
    // "-N" as std::to_string writes an int of at least 2: no sign, no leading zero.
    if (suffix.size() < 2 || suffix[0] != '-' || suffix[1] < '1' || suffix[1] > '9') return false;
    int n = 0;
    auto r = std::from_chars(suffix.data() + 1, suffix.data() + suffix.size(), n);
    return r.ec == std::errc() && r.ptr == suffix.data() + suffix.size() && n >= 2;
}

bool isValidDate(double seconds) {
    return std::isfinite(seconds) && std::fabs(seconds) <= maxDateSeconds;
}

std::string nodeName(std::string stored, int depth) {
    if (depth > 0 && !isValidName(stored)) return std::string(invalidName);
    return stored;
}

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
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

    // Integral dates as plain integers; others in the shortest form that reads back the same.
    void number(double v) {
        if (std::trunc(v) == v && std::fabs(v) < 9007199254740992.0) {
            integer(static_cast<std::int64_t>(v));
            return;
        }
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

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
    w.raw(",\"root\":");
    if (result.root) {
        w.node(*result.root, 0);
    } else {
        w.raw("{\"n\":\"\",\"d\":true,\"s\":0}");
    }
    w.out.push_back('}');
    return std::move(w.out);
}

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
    std::vector<bool> keep(entries.size(), false);
    {
        std::unordered_map<std::string_view, int> perPlace; // views into entries that stay put here
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size() && kept < maxIndexEntries; ++i)
            if (++perPlace[entries[i].path] <= keepPerPlace) {
                keep[i] = true;
                ++kept;
            }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keep[i]) {
            if (out != i) entries[out] = std::move(entries[i]);
            ++out;
        }
    entries.resize(out);
}

} // namespace

// ---- reading ----

namespace {

using namespace JsonEvents;

class SnapshotEvents : public Events<SnapshotEvents> {
public:
    std::unique_ptr<Node> root;
    std::int64_t unreadable = 0;
    std::optional<std::int64_t> entries;
    std::optional<std::int64_t> folders;
    std::optional<double> seconds;
    std::vector<UnreadablePlace> places;
    bool complete = false;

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
                root = std::make_unique<Node>(std::string_view(), false, std::nullopt, nullptr);
                arena_ = &root->arena();
                f.seen |= bit(Key::root);
                frames_.push_back({Frame::object, root.get(), 0});
                return true;
            }
            if (isRequired(f.key)) return false;
            return skip();
        case Frame::object:
            if (f.key == Key::other) return skip();
            return false;
        case Frame::kids: {
            Node* child = Node::make(*arena_, {}, false, std::nullopt, f.node);
            kids_[static_cast<std::size_t>(f.depth)].push_back(child);
            frames_.push_back({Frame::object, child, f.depth + 1});
            return true;
        }
        case Frame::loose:
        case Frame::pair:
            return skipBadPairPart(f);
        case Frame::places:
            return skip();
        case Frame::place:
            f.pairBad = true;
            return skip();
        }
        return false;
    }

    bool beginArray() {
        if (deep_.active()) return deep(false);
        if (frames_.empty()) return false;
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::places) {
                frames_.push_back({Frame::places});
                return true;
            }
            if (isRequired(f.key)) return false;
            return skip();
        case Frame::object:
            if (f.key == Key::l) {
                pendingPresent_ = 0;
                frames_.push_back({Frame::loose, f.node, f.depth});
                return true;
            }
            if (f.key == Key::k) {
                f.node->children.clear();
                // Read without children, but a record deeper than any tree is refused whole.
                if (f.depth >= maxDepth) {
                    deep_.enter(f.depth);
                    return true;
                }
                if (kids_.size() <= static_cast<std::size_t>(f.depth))
                    kids_.resize(static_cast<std::size_t>(f.depth) + 1);
                kids_[static_cast<std::size_t>(f.depth)].clear();
                frames_.push_back({Frame::kids, f.node, f.depth});
                return true;
            }
            if (f.key == Key::other) return skip();
            return false;
        case Frame::kids:
            return false;
        case Frame::loose:
            frames_.push_back({Frame::pair, f.node, f.depth});
            return true;
        case Frame::pair:
            return skipBadPairPart(f);
        case Frame::places:
            frames_.push_back({Frame::place});
            return true;
        case Frame::place:
            f.pairBad = true;
            return skip();
        }
        return false;
    }

    bool end() {
        if (deep_.active()) {
            deep_.end();
            return true;
        }
        Frame f = frames_.back();
        frames_.pop_back();
        switch (f.kind) {
        case Frame::top:
            complete = (f.seen & required(Frame::top)) == required(Frame::top);
            return complete;
        case Frame::object:
            if ((f.seen & required(Frame::object)) != required(Frame::object)) return false;
            if (f.depth > 0) {
                if (!isValidName(f.node->name)) f.node->rename(*arena_, invalidName);
            } else if (!isValidPath(f.node->name))
                return false; // the root's name is the scanned path: without one the tree is nobody's
            return true;
        case Frame::pair:
            // A later pair of the same category replaces an earlier one.
            if (!f.pairBad && f.count == 2)
                if (auto c = categoryFromRaw(f.values[0])) {
                    pendingPresent_ = static_cast<std::uint16_t>(pendingPresent_ | (1u << id(*c)));
                    pendingBytes_[id(*c)] = f.values[1];
                }
            return true;
        case Frame::loose:
            f.node->loose.assign(*arena_, Loose::fromDense(pendingPresent_, pendingBytes_));
            return true;
        case Frame::kids: {
            auto& kids = kids_[static_cast<std::size_t>(f.depth)];
            f.node->setChildren(*arena_, kids);
            kids.clear();
            return true;
        }
        case Frame::places:
            return true;
        case Frame::place:
            // A place that is not [path, errno] is left out; the count still holds it.
            if (!f.pairBad && f.count == 2 && f.values[0] == 1 && isValidPath(pendingPath_))
                ScanResult::keepPlace(places, {std::move(pendingPath_), static_cast<int>(f.values[1])});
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
            if (f.key == Key::version || f.key == Key::unreadable) {
                if (v.type != Scalar::integer) return false;
                if (f.key == Key::unreadable) unreadable = v.i;
                f.seen |= bit(f.key);
                return true;
            }
            // The optional counts: a value they cannot be leaves them unknown.
            if (f.key == Key::entries || f.key == Key::folders) {
                if (v.type == Scalar::integer && v.i >= 0) (f.key == Key::entries ? entries : folders) = v.i;
                return true;
            }
            if (f.key == Key::seconds) {
                const double d = v.type == Scalar::integer ? static_cast<double>(v.i) : v.d;
                if ((v.type == Scalar::integer || v.type == Scalar::real) && std::isfinite(d) && d >= 0)
                    seconds = d;
                return true;
            }
            return f.key == Key::other || f.key == Key::places;
        case Frame::object:
            return nodeValue(f, v);
        case Frame::kids:
            return false;
        case Frame::places:
            return true; // a bare value is no place
        case Frame::place:
            if (f.count == 0 && v.type == Scalar::string) {
                pendingPath_.assign(v.text);
                f.values[0] = 1;
            } else if (f.count == 1 && v.type == Scalar::integer && v.i >= 0 && v.i <= 4095) {
                f.values[1] = v.i;
            } else {
                f.pairBad = true;
            }
            ++f.count;
            return true;
        case Frame::loose:
            return true; // a bare number is no pair
        case Frame::pair:
            if (f.count < 2) {
                if (!pairNumber(v, f.values[f.count])) f.pairBad = true;
            }
            ++f.count;
            return true;
        }
        return false;
    }

private:
    using Key = SnapshotKey;
    static constexpr unsigned bit(Key k) { return 1u << static_cast<unsigned>(k); }
    struct Frame {
        enum Kind { top, object, kids, loose, pair, places, place } kind;
        Node* node = nullptr;
        int depth = 0;
        Key key = Key::none;
        unsigned seen = 0;
        int count = 0;
        bool pairBad = false;
        std::int64_t values[2] = {0, 0};
    };
    static constexpr unsigned required(Frame::Kind kind) {
        return kind == Frame::top ? bit(Key::version) | bit(Key::unreadable) | bit(Key::root)
                                  : bit(Key::n) | bit(Key::d) | bit(Key::s);
    }
    static bool isRequired(Key k) { return k == Key::version || k == Key::unreadable || k == Key::root; }

    bool deep(bool object) {
        switch (deep_.begin(object)) {
        case DeepNodes::Step::follow:
            return true;
        case DeepNodes::Step::skip:
            return skip();
        case DeepNodes::Step::refuse:
            break;
        }
        return false;
    }

    bool skipBadPairPart(Frame& f) {
        if (f.kind == Frame::pair) {
            f.pairBad = true;
            ++f.count;
        }
        return skip();
    }

    bool nodeValue(Frame& f, const Scalar& v) {
        Node& n = *f.node;
        switch (f.key) {
        case Key::n:
            if (v.type != Scalar::string) return false;
            if (f.depth > 0)
                n.rename(*arena_, v.text);
            else
                n.rename(v.text);
            break;
        case Key::d:
            if (v.type != Scalar::boolean) return false;
            n.isDirectory = v.b;
            break;
        case Key::s:
            if (v.type != Scalar::integer) return false;
            n.size = v.i;
            break;
        case Key::c:
            if (v.type == Scalar::integer)
                n.category = categoryFromRaw(v.i);
            else if (v.type == Scalar::bigInteger || v.type == Scalar::null)
                n.category = std::nullopt;
            else
                return false;
            break;
        case Key::l:
            if (v.type != Scalar::null) return false;
            n.loose.clear();
            break;
        case Key::k:
            if (v.type != Scalar::null) return false;
            n.children.clear();
            break;
        case Key::other:
            return true;
        default:
            return false;
        }
        f.seen |= bit(f.key);
        return true;
    }

    std::vector<Frame> frames_;
    Arena* arena_ = nullptr; // the root's, which every node is made in
    // The children read so far of the "k" array open at each depth, set whole when it closes.
    std::vector<std::vector<Node*>> kids_;
    // The loose pairs of the array being read ("l" arrays do not nest): one allocation per node.
    std::uint16_t pendingPresent_ = 0;
    std::int64_t pendingBytes_[categoryCount] = {};
    std::string pendingPath_; // of the place being read
    DeepNodes deep_;          // below the depth rebuilt
    bool started_ = false;
};

class IndexEvents : public Events<IndexEvents> {
public:
    std::vector<HistoryEntry> entries;
    bool complete = false;

    bool beginObject() {
        if (depth_ == 1) {
            entries.emplace_back();
            seen_ = 0;
            key_ = Key::none;
            ++depth_;
            return true;
        }
        if (depth_ == 2 && (key_ == Key::other || key_ == Key::size)) return skip();
        return false;
    }
    bool beginArray() {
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
        if ((seen_ & allSeen) != allSeen) return false;
        const HistoryEntry& e = entries.back();
        if (!isRecordName(e.id) || !isValidPlace(e.kind, e.path) || !isValidDate(e.date)) {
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
        if (depth_ != 2) return false;
        HistoryEntry& e = entries.back();
        switch (key_) {
        case Key::id:
        case Key::kind:
        case Key::path:
            if (v.type != Scalar::string) return false;
            (key_ == Key::id ? e.id : key_ == Key::kind ? e.kind : e.path).assign(v.text);
            break;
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
        case Key::size:
            // Optional: a value it cannot be leaves it unknown, as if it were not there.
            e.size = v.type == Scalar::integer ? std::optional(v.i) : std::nullopt;
            return true;
        case Key::other:
            return true;
        case Key::none:
            return false;
        }
        seen_ |= 1u << static_cast<unsigned>(key_);
        return true;
    }

private:
    enum class Key { id, date, kind, path, total, free, size, other, none };
    static constexpr unsigned allSeen = (1u << 6) - 1; // the keys before `size`: all required
    int depth_ = 0;
    bool started_ = false;
    unsigned seen_ = 0;
    Key key_ = Key::none;
};

// The root's size at the head of a snapshot; stops the parser as soon as it knows.
class RootSizeEvents : public Events<RootSizeEvents> {
public:
    std::optional<std::int64_t> size;

    bool beginObject() {
        if (depth_ == 0) {
            if (started_) return false;
            started_ = true;
            ++depth_;
            return true;
        }
        if (depth_ == 1 && atRoot_) {
            ++depth_;
            return true;
        }
        return skip();
    }
    bool beginArray() {
        if (depth_ == 0) return false;
        // The root's children: its size, when it comes after them, is too far to look for.
        if (depth_ == 2 && key_ == Key::k) return false;
        return skip();
    }
    bool end() {
        --depth_;
        return false; // the root, or the top object, closed without the size
    }
    bool key(std::string_view k) {
        if (depth_ == 1)
            atRoot_ = snapshotKey(k, true) == Key::root;
        else
            key_ = snapshotKey(k, false);
        return true;
    }
    bool value(const Scalar& v) {
        if (depth_ != 2) return depth_ == 1 && !atRoot_;
        if (key_ != Key::s) return true;
        if (v.type == Scalar::integer) size = v.i;
        return false; // found, or refused as the record reader would: either way, done
    }

private:
    using Key = SnapshotKey;
    int depth_ = 0;
    bool started_ = false;
    bool atRoot_ = false;
    Key key_ = Key::none;
};

} // namespace

struct RootSizeReader::Impl {
    json::basic_parser<RootSizeEvents> parser{options()};
    bool done = false;
};

RootSizeReader::RootSizeReader()
    : impl_(std::make_unique<Impl>()) {}
RootSizeReader::~RootSizeReader() = default;

bool RootSizeReader::feed(std::string_view piece) {
    if (impl_->done) return false;
    json::error_code ec;
    const std::size_t used = impl_->parser.write_some(true, piece.data(), piece.size(), ec);
    if (ec || used != piece.size()) impl_->done = true;
    return !impl_->done;
}

std::optional<std::int64_t> RootSizeReader::size() const {
    return impl_->parser.handler().size;
}

struct SnapshotReader::Impl {
    json::basic_parser<SnapshotEvents> parser{options()};
    bool failed = false;
};

SnapshotReader::SnapshotReader()
    : impl_(std::make_unique<Impl>()) {}
SnapshotReader::~SnapshotReader() = default;

bool SnapshotReader::feed(std::string_view piece) {
    if (impl_->failed) return false;
    json::error_code ec;
    const std::size_t used = impl_->parser.write_some(true, piece.data(), piece.size(), ec);
    if (ec || used != piece.size()) impl_->failed = true;
    return !impl_->failed;
}

std::optional<ScanResult> SnapshotReader::finish() {
    if (impl_->failed) return std::nullopt;
    json::error_code ec;
    impl_->parser.write_some(false, nullptr, 0, ec);
    auto& events = impl_->parser.handler();
    if (ec || !impl_->parser.done() || !events.complete || !events.root) return std::nullopt;
    impl_->failed = true; // the tree is handed out once
    ScanResult result{std::move(events.root), events.unreadable};
    result.entries = events.entries;
    result.folders = events.folders;
    result.seconds = events.seconds;
    result.places = std::move(events.places);
    result.settlePlaces();
    return result;
}

std::optional<ScanResult> readSnapshot(std::string_view text) {
    SnapshotReader reader;
    if (!reader.feed(text)) return std::nullopt;
    return reader.finish();
}

std::optional<std::vector<HistoryEntry>> readIndex(std::string_view text) {
    json::basic_parser<IndexEvents> parser{options()};
    json::error_code ec;
    // The parser stops quietly after one whole value: whatever follows must not be ignored.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (ec || used != text.size() || !parser.done() || !parser.handler().complete) return std::nullopt;
    auto entries = std::move(parser.handler().entries);
    capIndex(entries);
    return entries;
}

} // namespace tokiro::Records
