#include "tree/node.h"

#include "tree/paths.h"
#include "tree/sizes.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <ostream>
#include <sys/mman.h>
#include <type_traits>

namespace tokiro {

namespace {

// Counts of whole 512-byte blocks are stored as blocks × 2, any other count c ≥ 0 as c × 2 + 1,
// and a negative one (never counted, but a record may say so) after the escape 1.
constexpr unsigned blockShift = 9;
constexpr std::uint64_t escape = 1;

std::size_t putVarint(unsigned char* out, std::uint64_t v) {
    std::size_t n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<unsigned char>(v);
    return n;
}

std::uint64_t getVarint(const unsigned char*& in) {
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char b = *in++;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
    }
}

std::size_t putCount(unsigned char* out, std::int64_t bytes) {
    if (bytes < 0) {
        out[0] = static_cast<unsigned char>(escape);
        std::memcpy(out + 1, &bytes, sizeof bytes);
        return 1 + sizeof bytes;
    }
    const auto u = static_cast<std::uint64_t>(bytes);
    if ((u & ((1u << blockShift) - 1)) == 0) return putVarint(out, (u >> blockShift) << 1);
    return putVarint(out, (u << 1) | 1);
}

std::int64_t getCount(const unsigned char*& in) {
    const std::uint64_t v = getVarint(in);
    if (v == escape) {
        std::int64_t bytes;
        std::memcpy(&bytes, in, sizeof bytes);
        in += sizeof bytes;
        return bytes;
    }
    if (v & 1) return static_cast<std::int64_t>(v >> 1);
    return static_cast<std::int64_t>((v >> 1) << blockShift);
}

// The longest a count takes: ten varint bytes, or the escape and eight.
constexpr std::size_t countMost = 10;

} // namespace

namespace {

// Chunks come straight from the system: pages a chunk has not reached yet cost nothing, and a
// freed tree's pages go back at once instead of staying in the allocator. A block of its own
// (no node in it) is marked by holding no arena.
void* mapChunk(std::size_t bytes) {
    void* p = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto from = reinterpret_cast<std::uintptr_t>(p);
    const auto at = (from + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
    if (at > from) ::munmap(p, at - from);
    if (const auto after = from + 2 * bytes - (at + bytes))
        ::munmap(reinterpret_cast<void*>(at + bytes), after);
    return reinterpret_cast<void*>(at);
}

} // namespace

Arena::~Arena() {
    for (Chunk* c = chunks_; c;) {
        Chunk* next = c->next;
        if (c->arena)
            ::munmap(c, chunkBytes);
        else
            std::free(c);
        c = next;
    }
}

void* Arena::allocate(std::size_t bytes, std::size_t align) {
    if (at_ && static_cast<std::size_t>(end_ - at_) >= bytes + align) {
        // Unaligned bytes (names, loose counts) from the chunk's end, the rest from its start,
        // so that no padding falls between them.
        if (align == 1) return end_ -= bytes;
        auto at = reinterpret_cast<std::uintptr_t>(at_);
        at = (at + align - 1) & ~(std::uintptr_t{align} - 1);
        at_ = reinterpret_cast<char*>(at + bytes);
        return reinterpret_cast<void*>(at);
    }
    return allocateNew(bytes, align);
}

void* Arena::allocateNew(std::size_t bytes, std::size_t align) {
    constexpr std::size_t head =
        (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const std::size_t need = head + bytes + align;
    // A block larger than a quarter chunk (a large folder's children) gets memory of its own
    // behind the current chunk, whose room is not lost. Nodes are never that large, so every
    // node lies in a chunk of `chunkBytes` at an address that is a multiple of it.
    if (need > chunkBytes / 4) {
        auto* c = static_cast<Chunk*>(std::malloc(need));
        if (!c) throw std::bad_alloc();
        c->arena = nullptr;
        if (chunks_) {
            c->next = chunks_->next;
            chunks_->next = c;
        } else {
            c->next = nullptr;
            chunks_ = c;
        }
        auto at = reinterpret_cast<std::uintptr_t>(c) + head;
        at = (at + align - 1) & ~(std::uintptr_t{align} - 1);
        return reinterpret_cast<void*>(at);
    }
    auto* c = static_cast<Chunk*>(mapChunk(chunkBytes));
    c->arena = this;
    c->next = chunks_;
    chunks_ = c;
    at_ = reinterpret_cast<char*>(c) + head;
    end_ = reinterpret_cast<char*>(c) + chunkBytes;
    return allocate(bytes, align);
}

void Arena::adopt(Arena& other) {
    if (!other.chunks_) return;
    Chunk* last = other.chunks_;
    for (;; last = last->next) {
        if (last->arena) last->arena = this;
        if (!last->next) break;
    }
    if (chunks_) {
        // Behind this arena's current chunk, whose room stays in use.
        last->next = chunks_->next;
        chunks_->next = other.chunks_;
    } else {
        chunks_ = other.chunks_;
        at_ = end_ = nullptr;
    }
    other.chunks_ = nullptr;
    other.at_ = other.end_ = nullptr;
}

Arena& Arena::holding(const void* node) {
    const auto chunk = reinterpret_cast<std::uintptr_t>(node) & ~(std::uintptr_t{chunkBytes} - 1);
    return *reinterpret_cast<const Chunk*>(chunk)->arena;
}

Loose::Entry Loose::Entries::operator[](std::size_t i) const {
    auto it = begin();
    for (; i > 0; --i)
        ++it;
    return *it;
}

Loose Loose::fromDense(std::uint16_t present, const std::int64_t (&bytes)[categoryCount]) {
    Loose out;
    out.mask_ = static_cast<std::uint16_t>(present & ((1u << categoryCount) - 1));
    for (int c = 0; c < categoryCount; ++c)
        if (out.mask_ & (1u << c)) out.bytes_[c] = bytes[c];
    return out;
}

bool operator==(const Loose& a, const Loose& b) {
    if (a.mask_ != b.mask_) return false;
    for (int c = 0; c < categoryCount; ++c)
        if ((a.mask_ & (1u << c)) && a.bytes_[c] != b.bytes_[c]) return false;
    return true;
}

void Loose::add(Category c, std::int64_t bytes) {
    set(c, addSizes(get(c), bytes));
}

std::int64_t Loose::total() const {
    std::int64_t sum = 0;
    for (auto [c, bytes] : entries())
        sum = addSizes(sum, bytes);
    return sum;
}

NodeLoose& NodeLoose::operator=(const NodeLoose& other) {
    if (this != &other) *this = Loose(other);
    return *this;
}

NodeLoose& NodeLoose::operator=(const Loose& value) {
    if (value.empty())
        clear();
    else
        assign(node().arena(), value);
    return *this;
}

NodeLoose::operator Loose() const {
    Loose out;
    if (!packed_) return out;
    std::uint16_t mask;
    std::memcpy(&mask, packed_, sizeof mask);
    const unsigned char* in = packed_ + sizeof mask;
    for (auto m = mask; m; m = static_cast<std::uint16_t>(m & (m - 1)))
        out.set(static_cast<Category>(std::countr_zero(m)), getCount(in));
    return out;
}

std::int64_t NodeLoose::get(Category c) const {
    return Loose(*this).get(c);
}

void NodeLoose::add(Category c, std::int64_t bytes) {
    Loose value = *this;
    value.add(c, bytes);
    *this = value;
}

void NodeLoose::set(Category c, std::int64_t bytes) {
    Loose value = *this;
    value.set(c, bytes);
    *this = value;
}

void NodeLoose::assign(Arena& arena, const Loose& value) {
    if (value.empty()) {
        clear();
        return;
    }
    unsigned char buffer[sizeof(std::uint16_t) + categoryCount * countMost];
    const std::uint16_t mask = value.present();
    std::memcpy(buffer, &mask, sizeof mask);
    std::size_t n = sizeof mask;
    for (auto [c, bytes] : value.entries())
        n += putCount(buffer + n, bytes);
    auto* out = static_cast<unsigned char*>(arena.allocate(n, 1));
    std::memcpy(out, buffer, n);
    packed_ = out;
}

Node& NodeLoose::node() {
    static_assert(std::is_standard_layout_v<Node> && offsetof(Node, loose) == 0);
    return *reinterpret_cast<Node*>(this);
}

void Name::set(Arena& arena, std::string_view name, std::size_t room) {
    if (name.size() < outOfLine && name.size() < room) {
        tag_ = static_cast<unsigned char>(name.size());
        // Through a plain pointer: the bytes may run on past the array into those made with the
        // node.
        unsigned char* at = bytes_;
        if (!name.empty()) std::memcpy(at, name.data(), name.size()); // an empty view may hold no pointer
        at[name.size()] = 0;
        return;
    }
    const auto n = static_cast<std::uint32_t>(name.size());
    auto* p = static_cast<unsigned char*>(arena.allocate(sizeof n + name.size() + 1, 1));
    std::memcpy(p, &n, sizeof n);
    std::memcpy(p + sizeof n, name.data(), name.size());
    p[sizeof n + name.size()] = 0;
    tag_ = outOfLine;
    std::memcpy(bytes_, &p, sizeof p);
}

void Name::setRoot(Arena* arena, std::string_view name) {
    const auto n = static_cast<std::uint32_t>(name.size());
    const std::size_t head = sizeof arena + sizeof n;
    auto* block = static_cast<unsigned char*>(std::malloc(head + name.size() + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &arena, sizeof arena);
    std::memcpy(block + sizeof arena, &n, sizeof n);
    if (!name.empty()) std::memcpy(block + head, name.data(), name.size());
    block[head + name.size()] = 0;
    const unsigned char* p = block + sizeof arena;
    tag_ = rootMark;
    std::memcpy(bytes_, &p, sizeof p);
}

std::ostream& operator<<(std::ostream& out, const Name& name) {
    return out << name.view();
}

void Name::freeRoot() {
    std::free(const_cast<unsigned char*>(block() - sizeof(Arena*)));
    tag_ = 0;
    bytes_[0] = 0;
}

bool Children::erase(const Node* child) {
    return eraseIf([child](const Node* c) { return c == child; }) > 0;
}

void Children::set(Arena& arena, std::span<Node* const> nodes) {
    std::copy(nodes.begin(), nodes.end(), make(arena, nodes.size()).begin());
}

std::span<Node*> Children::make(Arena& arena, std::size_t count) {
    if (count == 0) {
        items_ = nullptr;
        return {};
    }
    auto* head =
        static_cast<std::uint32_t*>(arena.allocate(2 * sizeof(std::uint32_t) + count * sizeof(Node*), 8));
    head[0] = head[1] = static_cast<std::uint32_t>(count);
    items_ = reinterpret_cast<Node**>(head + 2);
    return {items_, count};
}

void Children::push(Arena& arena, Node* node) {
    const std::size_t n = size();
    if (!items_ || header()[1] == n) {
        const std::size_t capacity = std::max<std::size_t>(4, std::bit_ceil(n + 1));
        auto* head = static_cast<std::uint32_t*>(
            arena.allocate(2 * sizeof(std::uint32_t) + capacity * sizeof(Node*), 8));
        head[1] = static_cast<std::uint32_t>(capacity);
        auto** grown = reinterpret_cast<Node**>(head + 2);
        if (n) std::copy(items_, items_ + n, grown);
        items_ = grown;
    }
    items_[n] = node;
    header()[0] = static_cast<std::uint32_t>(n + 1);
}

Node::Node(std::string_view name, bool isDirectory, std::optional<Category> category, Node* parent)
    : parent(parent)
    , category(category)
    , isDirectory(isDirectory) {
    this->name.setRoot(new Arena, name);
}

Node* Node::make(Arena& arena, std::string_view name, bool isDirectory, std::optional<Category> category,
                 Node* parent) {
    // A name too long for the node's own bytes gets the few more it needs right after it.
    const std::size_t beyond =
        name.size() >= Name::inlineBytes && name.size() < Name::outOfLine
            ? (name.size() + 1 - Name::inlineBytes + alignof(Node) - 1) & ~(alignof(Node) - 1)
            : 0;
    auto* node = new (arena.allocate(sizeof(Node) + beyond, alignof(Node)))
        Node(InArena{}, isDirectory, category, parent);
    node->name.set(arena, name, Name::inlineBytes + beyond);
    return node;
}

Node::~Node() {
    if (!name.ownsArena()) return;
    delete name.rootArena();
    name.freeRoot();
}

void* Node::operator new(std::size_t bytes) {
    return ::operator new(bytes);
}

void Node::operator delete(Node* node, std::destroying_delete_t) {
    if (!node->name.ownsArena()) return;
    node->~Node();
    ::operator delete(node);
}

Arena& Node::arena() {
    return name.ownsArena() ? *name.rootArena() : Arena::holding(this);
}

void Node::rename(std::string_view newName) {
    if (name.ownsArena()) {
        Arena* own = name.rootArena();
        name.freeRoot();
        name.setRoot(own, newName);
    } else {
        name.set(arena(), newName, Name::inlineBytes);
    }
}

std::string Node::path() const {
    if (!parent) return name.str();
    return Paths::join(parent->path(), name);
}

Node* Node::addChild(std::string_view childName, bool childIsDirectory,
                     std::optional<Category> childCategory) {
    Arena& a = arena();
    Node* child = make(a, childName, childIsDirectory, childCategory, this);
    children.push(a, child);
    return child;
}

} // namespace tokiro

namespace tokiro {

namespace {

void firstByPath(std::vector<UnreadablePlace>& places) {
    std::sort(places.begin(), places.end(), [](const UnreadablePlace& a, const UnreadablePlace& b) {
        return a.path != b.path ? a.path < b.path : a.error < b.error;
    });
    if (places.size() > ScanResult::placeLimit) places.resize(ScanResult::placeLimit);
}

} // namespace

void ScanResult::keepPlace(std::vector<UnreadablePlace>& places, UnreadablePlace place) {
    places.push_back(std::move(place));
    if (places.size() >= 2 * placeLimit) firstByPath(places);
}

void ScanResult::settlePlaces() {
    firstByPath(places);
    placesCut = unreadable > static_cast<std::int64_t>(places.size());
}

} // namespace tokiro
