#include "store/format.h"
#include "store/snapshot_grammar.h"

#include <memory>

namespace tokiro::Records {

namespace {

namespace json = boost::json;
using Json::Scalar;

// The tree of a snapshot, made as its grammar reads it: every node in the root's arena, and each
// list of children set whole when it closes.
class TreeSink {
public:
    // What the record holds of the walk, as a scan would give it.
    ScanResult result;

    TreeSink()
        : nodes_(static_cast<std::size_t>(maxDepth) + 1)
        , kids_(static_cast<std::size_t>(maxDepth)) {}

    bool openRoot(bool) {
        // A later root replaces the first.
        result.root = std::make_unique<Node>(std::string_view(), false, std::nullopt, nullptr);
        arena_ = &result.root->arena();
        nodes_[0] = result.root.get();
        return true;
    }
    void openNode(int depth) {
        const auto above = static_cast<std::size_t>(depth - 1);
        Node* child = Node::make(*arena_, {}, false, std::nullopt, nodes_[above]);
        kids_[above].push_back(child);
        nodes_[static_cast<std::size_t>(depth)] = child;
    }
    bool name(std::string_view name, int depth) {
        if (depth > 0)
            at(depth).rename(*arena_, Snapshot::keptName(name, depth));
        else
            at(depth).rename(name);
        return true;
    }
    void directory(int depth, bool is) { at(depth).isDirectory = is; }
    void size(int depth, std::int64_t bytes) { at(depth).size = bytes; }
    void category(int depth, std::optional<Category> c) { at(depth).category = c; }
    void mtime(int depth, std::int64_t seconds) { at(depth).mtime = stampOf(seconds); }
    void fileCount(int depth, std::int64_t count) {
        at(depth).files = addFiles(0, static_cast<std::uint64_t>(count));
    }
    void loose(int depth, std::uint16_t present, const std::int64_t (&bytes)[categoryCount]) {
        // One allocation per node, whatever the number of pairs.
        at(depth).loose.assign(*arena_, Loose::fromDense(present, bytes));
    }
    bool childrenBegin(int depth, bool read) {
        at(depth).children.clear();
        if (read) kids_[static_cast<std::size_t>(depth)].clear();
        return true;
    }
    void childrenEnd(int depth) {
        auto& kids = kids_[static_cast<std::size_t>(depth)];
        at(depth).setChildren(*arena_, kids);
        kids.clear();
    }
    bool nodeEnd(int) { return true; }
    void unreadableCount(std::int64_t count) { result.unreadable = count; }
    void entryCount(std::int64_t count) { result.entries = count; }
    void folderCount(std::int64_t count) { result.folders = count; }
    void walkSeconds(double s) { result.seconds = s; }
    void place(std::string path, int error) {
        ScanResult::keepPlace(result.places, {std::move(path), error});
    }
    void excludedCount(std::int64_t count) { result.excluded = count; }
    void exclusion(std::string pattern) { result.exclusions.push_back(std::move(pattern)); }

private:
    Node& at(int depth) { return *nodes_[static_cast<std::size_t>(depth)]; }

    Arena* arena_ = nullptr;   // the root's, which every node is made in
    std::vector<Node*> nodes_; // the node open at each depth
    // The children read so far of the "k" list open at each depth.
    std::vector<std::vector<Node*>> kids_;
};

// The root's size at the head of a snapshot; stops the parser as soon as it knows.
class RootSizeEvents : public Json::Events<RootSizeEvents> {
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
            atRoot_ = Snapshot::snapshotKey(k, true) == Key::root;
        else
            key_ = Snapshot::snapshotKey(k, false);
        return true;
    }
    bool value(const Scalar& v) {
        if (depth_ != 2) return depth_ == 1 && !atRoot_;
        if (key_ != Key::s) return true;
        if (v.type == Scalar::integer) size = v.i;
        return false; // found, or refused as the record reader would: either way, done
    }

private:
    using Key = Snapshot::SnapshotKey;
    int depth_ = 0;
    bool started_ = false;
    bool atRoot_ = false;
    Key key_ = Key::none;
};

} // namespace

struct RootSizeReader::Impl {
    json::basic_parser<RootSizeEvents> parser{Json::parseOptions(maxJsonDepth)};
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
    json::basic_parser<Snapshot::Grammar<TreeSink>> parser{Json::parseOptions(maxJsonDepth)};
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
    auto& grammar = impl_->parser.handler();
    TreeSink& events = grammar.sink;
    if (ec || !impl_->parser.done() || !grammar.complete || !events.result.root) return std::nullopt;
    impl_->failed = true; // the tree is handed out once
    ScanResult result = std::move(events.result);
    result.settlePlaces();
    return result;
}

std::optional<ScanResult> readSnapshot(std::string_view text) {
    SnapshotReader reader;
    if (!reader.feed(text)) return std::nullopt;
    return reader.finish();
}

} // namespace tokiro::Records
