/*
 * Turns stat'ed entries into nodes or loose bytes and later adds up folder sizes. Entries gather
 * in a Pending, settle hands them to their folder, and only then may the finishing pass run, since
 * it reads the folder's children and loose bytes.
 */
#include "scan/walk_rules.h"

#include "scan/classify.h"

#include <utility>

namespace tokiro::Scanner::WalkRules {

// With parent "/" the slash is dropped and added again, giving "/usr" and not "//usr". `name` must
// not view into `out`, which is overwritten first.
void appendChild(std::string& out, const std::string& parent, std::string_view name) {
    out.assign(parent);
    if (!out.empty() && out.back() == '/') out.pop_back();
    out += '/';
    out += name;
}

File file(const Node& folder, std::string_view name, const struct stat& st) {
    return file(folder, name, static_cast<std::int64_t>(st.st_blocks) * blockBytes, mtimeOf(st));
}

// The limit is 1953 × 512 = 999,936 bytes: a file of exactly that stays loose, one byte more makes
// it a node.
File file(const Node& folder, std::string_view name, std::int64_t bytes, Stamp mtime) {
    // More than smallFileBlocks whole blocks, so that bytes that are no multiple of a block
    // (another program's count) fall on the same side as the scanner's.
    return File{folder.category ? *folder.category : Classify::file(name), bytes,
                bytes > smallFileBlocks * blockBytes, mtime};
}

void Pending::settle(Arena& arena, Node& folder) {
    folder.setChildren(arena, children);
    folder.loose.assign(arena, loose);
    folder.takeIn(files, newest);
    children.clear();
    loose = {};
    files = 0;
    newest = noStamp;
}

Node* addNode(Arena& arena, Node& folder, std::vector<Node*>& children, std::string_view name,
              bool isDirectory, std::optional<Category> category, std::int64_t bytes) {
    Node* node = Node::make(arena, name, isDirectory, category, &folder);
    node->size = bytes;
    // A folder starts at zero and gains its count through takeIn.
    if (isDirectory) node->files = 0;
    children.push_back(node);
    return node;
}

Node* place(Arena& arena, Node& folder, std::vector<Node*>& children, Loose& loose, std::string_view name,
            const File& f) {
    if (f.large) {
        Node* node = addNode(arena, folder, children, name, false, f.category, f.bytes);
        node->mtime = f.mtime;
        return node;
    }
    loose.add(f.category, f.bytes);
    return nullptr;
}

Node* addFolder(Arena& arena, Node& folder, std::vector<Node*>& children, std::string_view name,
                std::string_view path, const struct stat& st) {
    auto category = Classify::folder(name, path, folder.category);
    Node* node = addNode(arena, folder, children, name, true, category, allocatedBytes(st));
    node->mtime = mtimeOf(st);
    return node;
}

// Run it once per folder, as it adds onto the size already there: 4,096 own, 10,000 loose and a
// child of 2,000,000 give 2,014,096.
void finishFolder(Node& folder) {
    std::int64_t size = addSizes(folder.size, folder.looseTotal());
    for (const auto& c : folder.children) {
        size = addSizes(size, c->size);
        // Large files are skipped here because settle already counted them.
        if (c->isDirectory) folder.takeIn(c->files, c->mtime);
    }
    folder.size = size;
}

void finishTree(Node& root) {
    // Each entry holds a folder and the index of its next child, so a folder is finished after its
    // last sub-folder.
    std::vector<std::pair<Node*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->children.size()) {
            Node* child = node->children[next++];
            // Growing the stack can leave `node` and `next` dangling, so the index is advanced
            // beforehand and the loop starts over.
            if (child->isDirectory) stack.emplace_back(child, 0);
            continue;
        }
        finishFolder(*node);
        stack.pop_back();
    }
}

} // namespace tokiro::Scanner::WalkRules
