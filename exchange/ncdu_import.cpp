#include "exchange/ncdu_import.h"

#include "scan/classify.h"
#include "scan/walk_rules.h"
#include "tree/paths.h"
#include "tree/utf8.h"
#include "words/failure.h"
#include "words/wording.h"

#include "json/events.h"
#include <boost/json/basic_parser_impl.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tokiro::Exchange {

namespace json = boost::json;
namespace WalkRules = Scanner::WalkRules;

std::string failureText(const ImportError& error) {
    std::string reason;
    switch (error.failure) {
    case ImportFailure::cannotOpen:
        reason = std::string(Wording::importCannotOpen) + tokiro::failureText(error.code);
        break;
    case ImportFailure::notAFile:
        reason = std::string(Wording::importNotAFile);
        break;
    case ImportFailure::tooLarge:
        reason = std::string(Wording::importTooLarge);
        break;
    case ImportFailure::compressed:
        reason = std::string(Wording::importCompressed);
        break;
    case ImportFailure::notAnExport:
        reason = std::string(Wording::importNotAnExport);
        break;
    case ImportFailure::version:
        reason = std::string(Wording::importVersion);
        break;
    case ImportFailure::malformed:
        reason = std::string(Wording::importMalformed);
        break;
    case ImportFailure::truncated:
        reason = std::string(Wording::importTruncated);
        break;
    case ImportFailure::tooDeep:
        reason = std::string(Wording::importTooDeep);
        break;
    case ImportFailure::tooMany:
        reason = std::string(Wording::importTooMany);
        break;
    case ImportFailure::badName:
        reason = std::string(Wording::importBadName);
        break;
    case ImportFailure::badSize:
        reason = std::string(Wording::importBadSize);
        break;
    case ImportFailure::relativeRoot:
        reason = std::string(Wording::importRelativeRoot);
        break;
    case ImportFailure::futureDate:
        reason = std::string(Wording::importFutureDate);
        break;
    case ImportFailure::cancelled:
        reason = std::string(Wording::importCancelled);
        break;
    }
    return std::string(Wording::cannotImport) + reason;
}

namespace {

// Linux's NAME_MAX and PATH_MAX, as the records keep them.
constexpr std::size_t maxNameBytes = 255;
constexpr std::size_t maxPathBytes = 4'096;

bool isFileName(std::string_view name) {
    if (name.empty() || name.size() > maxNameBytes || name == "." || name == "..") return false;
    if (name.size() < 8) {
        for (char c : name)
            if (c == '/' || c == '\0') return false;
        return true;
    }
    // Eight bytes at a time, the last word overlapping the one before: a word holds a NUL where
    // it has a zero byte, and a '/' where it does once xor'ed with eight of them.
    constexpr std::uint64_t ones = 0x0101010101010101, highs = ones << 7, slashes = ones * '/';
    const auto holds = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, sizeof word);
        const auto hasZero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
        return hasZero(word) || hasZero(word ^ slashes);
    };
    for (std::size_t at = 0; at + 8 < name.size(); at += 8)
        if (holds(at)) return false;
    return !holds(name.size() - 8);
}

// Also as a record keeps it (mended to UTF-8, which can triple its length): the tree must save.
bool isRootPath(std::string_view path) {
    return !path.empty() && path.front() == '/' && Utf8::mended(path).size() < maxPathBytes &&
           !Paths::hasNul(path);
}

// One entry's fields as far as they have been read.
struct Entry {
    // The name where the parser met it, while that input is at hand, else a copy in `copied`,
    // which is kept from entry to entry: most names are never copied.
    std::string_view name;
    std::string copied;
    bool borrowed = false; // `name` is in the input being parsed
    bool named = false;
    std::int64_t dsize = 0;
    std::optional<std::uint64_t> dev, ino;
    bool hlnkc = false;
    bool readError = false;
    std::int64_t nlink = 1;
    Stamp mtime = noStamp; // ncdu's extended "mtime", when the export has it

    void clear() {
        name = {};
        borrowed = false;
        named = false;
        dsize = 0;
        dev.reset();
        ino.reset();
        hlnkc = false;
        readError = false;
        nlink = 1;
        mtime = noStamp;
    }
};

// A folder's small files per category while it is read, made its buckets once it ends: one
// allocation per folder instead of one per category met.
struct LooseSums {
    std::uint16_t present = 0;
    std::int64_t bytes[categoryCount] = {};

    void add(Category c, std::int64_t n) {
        present = static_cast<std::uint16_t>(present | (1u << id(c)));
        bytes[id(c)] = addSizes(bytes[id(c)], n);
    }
};

// `k` is `word`, compared at a length known when compiling.
template <std::size_t N> bool is(std::string_view k, const char (&word)[N]) {
    return k.size() == N - 1 && std::memcmp(k.data(), word, N - 1) == 0;
}

class Events : public Json::Events<Events> {
public:
    // Names are at most 255 bytes and the root a path; a longer string is no export to take.
    static constexpr std::size_t max_string_size = 1 << 16;

    std::optional<ImportFailure> failure;
    Imported out;
    bool complete = false;
    std::size_t maxNodes = maxImportNodes;
    double latest = 0; // the latest timestamp accepted

    bool beginArray() {
        if (frames_.empty()) {
            // The export is one array; anything after it is no export.
            if (std::exchange(started_, true)) return fail(ImportFailure::notAnExport);
            frames_.push_back({Frame::top});
            return true;
        }
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::top:
            if (f.index == 3) return enterFolder();
            if (f.index > 3) return skip();
            return fail(ImportFailure::notAnExport);
        case Frame::folder:
            if (f.index == 0) return fail(ImportFailure::malformed); // a folder opens with its entry
            return enterFolder();
        case Frame::entry:
        case Frame::meta:
            return skip(); // a value of a key we do not read
        }
        return fail(ImportFailure::malformed);
    }

    bool beginObject() {
        if (frames_.empty()) return fail(ImportFailure::notAnExport);
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::top:
            if (f.index == 2) {
                frames_.push_back({Frame::meta});
                return true;
            }
            if (f.index > 3) return skip();
            return fail(ImportFailure::notAnExport);
        case Frame::folder:
            entry_.clear();
            frames_.push_back({Frame::entry});
            return true;
        case Frame::entry:
        case Frame::meta:
            return skip();
        }
        return fail(ImportFailure::malformed);
    }

    // The outer array and the folders are arrays, the metadata and the entries objects.
    bool end() {
        const Frame::Kind kind = frames_.back().kind;
        return kind == Frame::top || kind == Frame::folder ? endArray() : endObject();
    }

    bool key(std::string_view k) {
        key_ = keyOf(frames_.back().kind, k);
        return true;
    }

    bool value(const Json::Scalar& v) {
        using Json::Scalar;
        switch (v.type) {
        case Scalar::string:
            return string(v.text);
        case Scalar::integer:
            return number(v.i, v.i >= 0);
        case Scalar::bigInteger:
            return bigNumber(static_cast<std::uint64_t>(v.i));
        case Scalar::real:
            return real(v.parsed);
        case Scalar::boolean:
            return boolean(v.b);
        case Scalar::null:
            return null();
        }
        return fail(ImportFailure::malformed);
    }

    // The input the parser reads until the next call of `endPiece`.
    void beginPiece(std::string_view piece) { piece_ = piece; }
    // The entry being read keeps its name past the input it was found in.
    void endPiece() {
        if (entry_.borrowed) copyName(entry_.name);
        piece_ = {};
    }

private:
    bool endArray() {
        Frame f = frames_.back();
        frames_.pop_back();
        if (f.kind == Frame::top) {
            if (f.index < 4) return fail(ImportFailure::notAnExport);
            complete = true;
            return true;
        }
        // A folder: every child is known, so its size is final.
        if (!f.node) return fail(ImportFailure::malformed);
        auto& pending = pending_[static_cast<std::size_t>(f.depth)];
        const LooseSums& sums = loose_.back();
        if (sums.present) pending.loose = Loose::fromDense(sums.present, sums.bytes);
        loose_.pop_back();
        pending.settle(*arena_, *f.node);
        WalkRules::finishFolder(*f.node);
        path_.resize(f.pathLength);
        next();
        return true;
    }

    bool endObject() {
        const Frame::Kind kind = frames_.back().kind;
        frames_.pop_back();
        if (kind == Frame::meta) {
            next();
            return true;
        }
        Frame& folder = frames_.back();
        const bool opensFolder = folder.index == 0;
        if (!entry_.named) return fail(ImportFailure::malformed);
        if (entry_.readError) ++out.result.unreadable;
        if (opensFolder) return placeFolder(folder);
        placeFile(folder);
        next();
        return !failure;
    }

    bool string(std::string_view s) {
        bool ok = true;
        if (Frame* f = scalarFrame(ok)) {
            if (f->kind == Frame::top) {
                ok = fail(ImportFailure::notAnExport);
            } else if (f->kind == Frame::meta && key_ == Key::progname) {
                out.program = s;
            } else if (f->kind == Frame::entry && key_ == Key::name) {
                setName(s);
            } else if (f->kind == Frame::entry && key_ != Key::other && key_ != Key::excluded) {
                ok = fail(ImportFailure::malformed);
            }
        }
        return ok;
    }

    bool bigNumber(std::uint64_t u) {
        bool ok = true;
        Frame* f = scalarFrame(ok);
        if (!f) return ok;
        if (f->kind == Frame::entry) {
            switch (key_) {
            case Key::dev:
                entry_.dev = u;
                return true;
            case Key::ino:
                entry_.ino = u;
                return true;
            case Key::nlink:
                entry_.nlink = std::numeric_limits<std::int64_t>::max();
                return true;
            case Key::mtime:
                entry_.mtime = stampOf(std::numeric_limits<std::int64_t>::max());
                return true;
            case Key::dsize:
                return fail(ImportFailure::badSize);
            default:
                return true;
            }
        }
        if (f->kind == Frame::top) return fail(ImportFailure::version);
        if (f->kind == Frame::meta && key_ == Key::timestamp) return fail(ImportFailure::futureDate);
        return true;
    }

    bool real(double d) {
        bool ok = true;
        Frame* f = scalarFrame(ok);
        if (!f) return ok;
        if (f->kind == Frame::top) return fail(ImportFailure::notAnExport);
        if (f->kind == Frame::meta) {
            if (key_ == Key::timestamp) return timestamp(d);
            return true;
        }
        if (key_ == Key::dsize) return fail(ImportFailure::badSize);
        if (key_ == Key::dev || key_ == Key::ino || key_ == Key::nlink) return fail(ImportFailure::malformed);
        return true;
    }

    bool boolean(bool b) {
        bool ok = true;
        Frame* f = scalarFrame(ok);
        if (!f) return ok;
        if (f->kind == Frame::top) return fail(ImportFailure::notAnExport);
        if (f->kind != Frame::entry) return true;
        switch (key_) {
        case Key::hlnkc:
            entry_.hlnkc = b;
            return true;
        case Key::readError:
            entry_.readError = b;
            return true;
        case Key::other:
        case Key::excluded:
            return true;
        default:
            return fail(ImportFailure::malformed);
        }
    }

    bool null() {
        bool ok = true;
        Frame* f = scalarFrame(ok);
        if (!f) return ok;
        if (f->kind == Frame::top) return fail(ImportFailure::notAnExport);
        if (f->kind == Frame::entry && key_ == Key::name) return fail(ImportFailure::malformed);
        return true;
    }

    enum class Key {
        other,
        name,
        dsize,
        dev,
        ino,
        hlnkc,
        nlink,
        mtime,
        readError,
        excluded,
        progname,
        timestamp
    };
    struct Frame {
        enum Kind { top, meta, folder, entry } kind;
        std::size_t index = 0;      // the next element's position in an array
        Node* node = nullptr;       // a folder's node, once its entry is read
        std::uint64_t dev = 0;      // a folder's device, inherited by what it holds
        std::size_t pathLength = 0; // `path_` before this folder was entered
        int depth = 0;              // a folder's level below the root (0)
    };

    static Key keyOf(Frame::Kind kind, std::string_view k) {
        if (kind == Frame::meta) {
            if (is(k, "progname")) return Key::progname;
            if (is(k, "timestamp")) return Key::timestamp;
            return Key::other;
        }
        switch (k.size()) {
        case 3:
            return is(k, "dev") ? Key::dev : is(k, "ino") ? Key::ino : Key::other;
        case 4:
            return is(k, "name") ? Key::name : Key::other;
        case 5:
            return is(k, "dsize")   ? Key::dsize
                   : is(k, "hlnkc") ? Key::hlnkc
                   : is(k, "nlink") ? Key::nlink
                   : is(k, "mtime") ? Key::mtime
                                    : Key::other;
        case 8:
            return is(k, "excluded") ? Key::excluded : Key::other;
        case 10:
            return is(k, "read_error") ? Key::readError : Key::other;
        default:
            return Key::other;
        }
    }

    void setName(std::string_view name) {
        // A whole name in the input is read there; one in parts, or unescaped by the parser
        // into a buffer of its own, lies outside it and is copied.
        const std::less_equal<const char*> notAfter;
        if (!piece_.empty() && notAfter(piece_.data(), name.data()) &&
            notAfter(name.data() + name.size(), piece_.data() + piece_.size())) {
            entry_.name = name;
            entry_.borrowed = true;
        } else {
            copyName(name);
        }
        entry_.named = true;
    }
    void copyName(std::string_view name) {
        entry_.copied.assign(name);
        entry_.name = entry_.copied;
        entry_.borrowed = false;
    }

    bool fail(ImportFailure why) {
        if (!failure) failure = why;
        return false;
    }

    // The position after the container or scalar just read moves on.
    void next() {
        if (!frames_.empty() && (frames_.back().kind == Frame::top || frames_.back().kind == Frame::folder))
            ++frames_.back().index;
    }

    // The frame a scalar belongs to, already moved past it when it is an array's element;
    // null (with `ok` set) when the scalar is to be ignored or refused.
    Frame* scalarFrame(bool& ok) {
        if (frames_.empty()) {
            ok = fail(ImportFailure::notAnExport);
            return nullptr;
        }
        Frame& f = frames_.back();
        if (f.kind == Frame::folder) {
            ok = fail(ImportFailure::malformed);
            return nullptr;
        }
        if (f.kind == Frame::top) {
            if (f.index > 3) {
                ++f.index;
                return nullptr;
            }
            if (f.index > 1) {
                ok = fail(ImportFailure::notAnExport);
                return nullptr;
            }
        }
        return &f;
    }

    bool number(std::int64_t value, bool nonNegative) {
        bool ok = true;
        Frame* f = scalarFrame(ok);
        if (!f) return ok;
        switch (f->kind) {
        case Frame::top:
            // [major, minor, …]: a later minor only adds what readers may ignore.
            if (f->index == 0 && value != 1) return fail(ImportFailure::version);
            if (f->index == 1 && !nonNegative) return fail(ImportFailure::version);
            ++f->index;
            return true;
        case Frame::meta:
            if (key_ == Key::timestamp) return timestamp(static_cast<double>(value));
            return true;
        case Frame::entry:
            switch (key_) {
            case Key::dsize:
                if (!nonNegative) return fail(ImportFailure::badSize);
                entry_.dsize = value;
                return true;
            case Key::dev:
                entry_.dev = static_cast<std::uint64_t>(value);
                return true;
            case Key::ino:
                entry_.ino = static_cast<std::uint64_t>(value);
                return true;
            case Key::nlink:
                entry_.nlink = value;
                return true;
            case Key::mtime:
                entry_.mtime = stampOf(value);
                return true;
            case Key::other:
            case Key::excluded:
                return true;
            default:
                return fail(ImportFailure::malformed);
            }
        case Frame::folder:
            break;
        }
        return fail(ImportFailure::malformed);
    }

    // The metadata's: one dated later than a day ahead would be the newest record at every start.
    bool timestamp(double t) {
        if (t > latest) return fail(ImportFailure::futureDate);
        if (std::isfinite(t)) out.timestamp = t;
        return true;
    }

    bool enterFolder() {
        Frame parent = frames_.back();
        Frame f{Frame::folder};
        f.pathLength = path_.size();
        f.depth = parent.kind == Frame::folder ? parent.depth + 1 : 0;
        f.dev = parent.dev;
        if (f.depth > maxImportDepth) return fail(ImportFailure::tooDeep);
        frames_.push_back(f);
        loose_.emplace_back();
        return true;
    }

    // The entry that opens the folder on top of the stack.
    bool placeFolder(Frame& f) {
        Entry& e = entry_;
        if (e.dev) f.dev = *e.dev;
        const bool isRoot = frames_.size() == 2;
        if (pending_.size() <= static_cast<std::size_t>(f.depth))
            pending_.resize(static_cast<std::size_t>(f.depth) + 1);
        if (isRoot) {
            if (!isRootPath(e.name)) return fail(ImportFailure::relativeRoot);
            path_ = e.name;
            auto category = Classify::folder(Paths::lastPathComponent(e.name), e.name, std::nullopt);
            out.result.root = std::make_unique<Node>(std::string(e.name), true, category, nullptr);
            out.result.root->size = e.dsize;
            out.result.root->mtime = e.mtime;
            out.result.root->files = 0;
            f.node = out.result.root.get();
            arena_ = &out.result.root->arena();
        } else {
            if (!isFileName(e.name)) return fail(ImportFailure::badName);
            const Frame& above = frames_[frames_.size() - 2];
            Node& parent = *above.node;
            if (path_.size() != 1) path_ += '/';
            path_ += e.name;
            auto category = Classify::folder(e.name, path_, parent.category);
            if (++nodes_ > maxNodes) return fail(ImportFailure::tooMany);
            f.node =
                WalkRules::addNode(*arena_, parent, pending_[static_cast<std::size_t>(above.depth)].children,
                                   e.name, true, category, e.dsize);
            f.node->mtime = e.mtime;
        }
        ++f.index;
        return true;
    }

    void placeFile(Frame& folder) {
        Entry& e = entry_;
        if (!isFileName(e.name)) {
            fail(ImportFailure::badName);
            return;
        }
        auto& into = pending_[static_cast<std::size_t>(folder.depth)];
        into.saw(e.mtime);
        if (e.hlnkc || e.nlink >= 2) {
            // gdu counts a linked file at its first sighting and marks only the later ones.
            if (out.program == "gdu" && e.hlnkc) return;
            if (e.ino && !links_.emplace(e.dev.value_or(folder.dev), *e.ino).second) return;
        }
        Node& parent = *folder.node;
        const auto file = WalkRules::file(parent, e.name, e.dsize, e.mtime);
        if (!file.large) {
            loose_.back().add(file.category, file.bytes);
            return;
        }
        if (++nodes_ > maxNodes) {
            fail(ImportFailure::tooMany);
            return;
        }
        WalkRules::place(*arena_, parent, into.children, into.loose, e.name, file);
    }

    std::vector<Frame> frames_;
    Arena* arena_ = nullptr; // the root's, which every node is made in
    // What each open folder holds so far, by depth: it takes it in one step when it closes.
    std::vector<WalkRules::Pending> pending_;
    bool started_ = false;
    Key key_ = Key::other;
    std::string_view piece_;
    Entry entry_;
    std::string path_;
    std::vector<LooseSums> loose_; // one per folder being read
    std::set<std::pair<std::uint64_t, std::uint64_t>> links_;
    std::size_t nodes_ = 0;
};

json::parse_options options() {
    json::parse_options opt;
    // ncdu writes names as the file system's bytes, which need not be UTF-8.
    opt.allow_invalid_utf8 = true;
    // A folder level is one array; a few more levels hold the outer array and metadata.
    opt.max_depth = maxImportDepth + 16;
    return opt;
}

constexpr std::string_view zstdMagic = "\x28\xb5\x2f\xfd";

} // namespace

struct ImportReader::Impl {
    json::basic_parser<Events> parser{options()};
    std::string head; // the first bytes, held until they tell a compressed file
    bool headDone = false;
    std::int64_t bytes = 0;
    std::optional<ImportError> error;

    bool parse(std::string_view piece, bool more) {
        json::error_code ec;
        parser.handler().beginPiece(piece);
        const std::size_t used = parser.write_some(more, piece.data(), piece.size(), ec);
        parser.handler().endPiece();
        if (ec || used != piece.size()) {
            error = ImportError{errorOf(ec)};
            return false;
        }
        return true;
    }

    ImportFailure errorOf(const json::error_code& ec) {
        if (auto f = parser.handler().failure) return *f;
        if (ec == json::error::too_deep) return ImportFailure::tooDeep;
        if (ec == json::error::incomplete) return ImportFailure::truncated;
        if (!ec) return ImportFailure::malformed; // text after the export
        return bytes == 0 ? ImportFailure::notAnExport : ImportFailure::malformed;
    }

    bool flushHead() {
        headDone = true;
        if (head.starts_with(zstdMagic)) {
            error = ImportError{ImportFailure::compressed};
            return false;
        }
        return parse(head, true);
    }
};

ImportReader::ImportReader(std::size_t maxNodes, std::optional<double> now)
    : impl_(std::make_unique<Impl>()) {
    impl_->parser.handler().maxNodes = maxNodes;
    impl_->parser.handler().latest =
        (now ? *now : static_cast<double>(std::time(nullptr))) + static_cast<double>(maxTimestampAhead);
}
ImportReader::~ImportReader() = default;

bool ImportReader::feed(std::string_view piece) {
    Impl& d = *impl_;
    if (d.error) return false;
    d.bytes += static_cast<std::int64_t>(piece.size());
    if (!d.headDone) {
        const std::size_t take = std::min(piece.size(), zstdMagic.size() - d.head.size());
        d.head.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (d.head.size() < zstdMagic.size()) return true;
        if (!d.flushHead()) return false;
    }
    return piece.empty() || d.parse(piece, true);
}

std::variant<Imported, ImportError> ImportReader::finish() {
    Impl& d = *impl_;
    if (!d.error && d.bytes == 0) d.error = ImportError{ImportFailure::notAnExport};
    if (!d.error && !d.headDone) d.flushHead();
    if (!d.error) d.parse({}, false);
    auto& events = d.parser.handler();
    if (!d.error && (!d.parser.done() || !events.complete || !events.out.result.root))
        d.error = ImportError{ImportFailure::truncated};
    if (d.error) return *d.error;
    d.error = ImportError{ImportFailure::malformed}; // the tree is handed out once
    return std::move(events.out);
}

std::variant<Imported, ImportError> importText(std::string_view text) {
    ImportReader reader;
    reader.feed(text);
    return reader.finish();
}

std::variant<Imported, ImportError> importFile(const std::string& path, const CancelFlag& cancel) {
    if (Paths::hasNul(path)) return ImportError{ImportFailure::cannotOpen, ENOENT};
    // Non-blocking: a FIFO must not hold the reader before fstat tells it is none.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ImportError{ImportFailure::cannotOpen, errno};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return ImportError{ImportFailure::cannotOpen, code};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ImportError{ImportFailure::notAFile};
    }
    if (st.st_size > maxImportBytes) {
        ::close(fd);
        return ImportError{ImportFailure::tooLarge};
    }
    ImportReader reader;
    // Pieces of 64 KB: from 128 KB on, the kernel's copy into the buffer took four times as long.
    std::string buffer(1 << 16, '\0');
    std::int64_t total = 0;
    std::optional<ImportError> error;
    for (;;) {
        if (cancel.isCancelled()) {
            error = ImportError{ImportFailure::cancelled};
            break;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ImportError{ImportFailure::cannotOpen, errno};
            break;
        }
        if (n == 0) break;
        total += n;
        // A file that grows while it is read is held to the same limit.
        if (total > maxImportBytes) {
            error = ImportError{ImportFailure::tooLarge};
            break;
        }
        if (!reader.feed({buffer.data(), static_cast<std::size_t>(n)})) break;
    }
    ::close(fd);
    if (error) return *error;
    return reader.finish();
}

namespace {

constexpr std::string_view stampSeparators = "-_. ";

// Reads a date and time stamp from the front of a text.
struct StampReader {
    std::string_view s;

    bool atEnd() const { return s.empty(); }
    // One of `set`, taken; 0 when the next character is none of them.
    char oneOf(std::string_view set) {
        if (s.empty() || set.find(s.front()) == std::string_view::npos) return 0;
        const char c = s.front();
        s.remove_prefix(1);
        return c;
    }
    bool take(char c) {
        if (!c) return true; // no separator: nothing to take
        if (s.empty() || s.front() != c) return false;
        s.remove_prefix(1);
        return true;
    }
    // `n` digits whose value lies in [low, high].
    bool number(std::size_t n, int low, int high) {
        if (s.size() < n) return false;
        int value = 0;
        for (char c : s.substr(0, n)) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        s.remove_prefix(n);
        return value >= low && value <= high;
    }
};

// Whether `text` is a date, YYYY-MM-DD (or with '_' or '.', or YYYYMMDD), alone or with a time
// of day after it: HH:MM or HH:MM:SS (or with '-' or '.', or none), joined by 'T', '_', '-', '.',
// a space or nothing, and maybe a 'Z'. Months, days, hours and minutes must be ones.
bool isStamp(std::string_view text) {
    StampReader in{text};
    if (!in.number(4, 1000, 2999)) return false;
    const char dateSeparator = in.oneOf("-_.");
    if (!in.number(2, 1, 12) || !in.take(dateSeparator) || !in.number(2, 1, 31)) return false;
    if (in.atEnd()) return true;
    in.oneOf("T_-. ");
    if (!in.number(2, 0, 23)) return false;
    const char timeSeparator = in.oneOf(":-.");
    if (!in.number(2, 0, 59)) return false;
    if (!in.atEnd() && in.s.front() != 'Z' && (!in.take(timeSeparator) || !in.number(2, 0, 60))) return false;
    in.take('Z');
    return in.atEnd();
}

} // namespace

std::string originLabel(std::string_view path) {
    std::string_view name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name.size() > 5 && name.ends_with(".json")) name.remove_suffix(5);
    // A trailing date, maybe with a time ("nas-2026-12-20", "nas_20261220T0300"), is left out:
    // the longest such stamp that ends the name, after a separator or a letter. Digits alone are
    // part of the name: "server1-2026-12-20" is "server1", and "server1" stays itself.
    constexpr std::size_t longestStamp = 20; // YYYY-MM-DDTHH:MM:SSZ
    std::string_view label = name;
    for (std::size_t at = name.size() > longestStamp ? name.size() - longestStamp : 0; at < name.size();
         ++at) {
        if (!isStamp(name.substr(at))) continue;
        std::string_view stem = name.substr(0, at);
        const bool separated = !stem.empty() && stampSeparators.find(stem.back()) != std::string_view::npos;
        while (!stem.empty() && stampSeparators.find(stem.back()) != std::string_view::npos)
            stem.remove_suffix(1);
        // A name that is only a date keeps it, and a date right after a digit is no stamp of its own.
        if (!stem.empty() && (separated || stem.back() < '0' || stem.back() > '9')) label = stem;
        break;
    }
    std::string out(label);
    if (out.empty()) out = "export";
    for (char& c : out)
        if (c == ':') c = '_';
    return out;
}

} // namespace tokiro::Exchange
