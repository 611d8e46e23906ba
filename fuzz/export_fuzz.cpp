// Any bytes as a tree of names, written by the export's entry writer and read back by the
// importer: the tree read is the tree written, every name byte for byte, and the text holds no
// byte that ncdu refuses unescaped (a control character but the writer's line feeds, or DEL).
//
// The input is a list of pieces split at NUL bytes (no name holds one). The first is the root's
// path after its "/"; each later one is an operation (its first byte) and a name (the rest):
// 0 opens a folder, 1 is a large file, 2 a small one, 3 closes the folder (and has no name).
// Names no file system holds ("", ".", "..", a '/', over 255 bytes) are left out: the walk never
// meets them. The byte's higher bits choose sizes and a read error.
#include "exchange/ncdu_entry.h"
#include "exchange/ncdu_import.h"
#include "tree/tree.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using tokiro::Exchange::ExportEntry;

struct Item {
    std::string name;
    bool folder = false;
    std::int64_t dsize = 0;
    bool readError = false;
    std::vector<std::unique_ptr<Item>> children; // a folder's, in order
};

bool isName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos;
}

// Large files are nodes of their own in the import; small ones add to their folder's size.
constexpr std::int64_t largeFile = 1954 * 512;

// The tree the input describes, and what the import makes of it: its nodes (folders and large
// files) and every size.
struct Built {
    Item root;
    std::int64_t unreadable = 0;
};

Built build(std::string_view input) {
    Built out;
    out.root.folder = true;
    std::vector<Item*> open{&out.root};
    bool first = true;
    while (!input.empty() || first) {
        const auto end = input.find('\0');
        std::string_view piece = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (first) {
            // A root that a record keeps: well within a path's length once mended to UTF-8.
            out.root.name = "/" + std::string(piece.substr(0, 1000));
            out.root.dsize = 4096;
            first = false;
            continue;
        }
        if (piece.empty()) continue;
        const auto op = static_cast<unsigned char>(piece[0]);
        const std::string_view name = piece.substr(1);
        Item& into = *open.back();
        const unsigned kind = op & 3, bits = op >> 2;
        if (kind == 3) {
            if (open.size() > 1) open.pop_back();
            continue;
        }
        if (!isName(name)) continue;
        auto item = std::make_unique<Item>();
        item->name = name;
        // The walk enters no folder at the depth limit: there, one is written as a file would be.
        item->folder = kind == 0 && static_cast<int>(open.size()) <= tokiro::Tree::maxDepth;
        item->dsize = kind == 1 ? largeFile + bits * 512 : (bits & 7) * 4096;
        item->readError = item->folder && (bits & 8);
        if (item->readError) ++out.unreadable;
        Item* made = item.get();
        into.children.push_back(std::move(item));
        if (made->folder && !made->readError) open.push_back(made);
    }
    return out;
}

// The export's text of `item`, framed as the walk frames it.
void write(std::string& out, const Item& item, bool root) {
    ExportEntry entry{.name = item.name, .asize = item.dsize / 2, .dsize = item.dsize};
    if (root) entry.dev = 2049;
    entry.readError = item.readError;
    if (!item.folder) {
        out += ",\n";
        tokiro::Exchange::appendEntry(out, entry);
        return;
    }
    if (!root) out += ",\n";
    out += '[';
    tokiro::Exchange::appendEntry(out, entry);
    for (const auto& child : item.children)
        write(out, *child, false);
    out += ']';
}

// `node` is `item` as the import folds it; its size, which it returns, counts everything below.
std::int64_t check(const tokiro::Node& node, const Item& item) {
    if (node.name != std::string_view(item.name) || node.isDirectory != item.folder) std::abort();
    if (!item.folder) {
        if (node.size != item.dsize || !node.children.empty()) std::abort();
        return item.dsize;
    }
    std::int64_t size = item.dsize;
    std::size_t at = 0;
    for (const auto& child : item.children) {
        if (!child->folder && child->dsize < largeFile) {
            size += child->dsize;
            continue;
        }
        const tokiro::Node* got = node.children.at(at++);
        if (!got) std::abort();
        size += check(*got, *child);
    }
    if (at != node.children.size() || node.size != size) std::abort();
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Built tree = build(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text = "[1,2,{\"progname\":\"tokiro\",\"progver\":\"0\",\"timestamp\":0},\n";
    write(text, tree.root, true);
    text += "]\n";
    // What ncdu reads: no control character or DEL but the line feeds between entries.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7f) std::abort();
    }
    auto got = tokiro::Exchange::importText(text);
    auto* imported = std::get_if<tokiro::Exchange::Imported>(&got);
    if (!imported) std::abort(); // our export of a tree any file system holds is always read
    if (imported->result.unreadable != tree.unreadable || imported->program != "tokiro") std::abort();
    check(*imported->result.root, tree.root);
    return 0;
}
