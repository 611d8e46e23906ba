/*
 * Finds the names that contain a query by running memmem over one long text of folded names. On
 * the tree's thread gather copies names, node pointers and sizes; the constructor folds those
 * copies, and find folds the query in the same way, so that both sides can be compared byte for
 * byte. The arrays run in parallel: entry i has its text at starts_[i], its node at nodes_[i] and
 * its size at sizes_[i]. The search itself reads only these arrays and leaves looking into a node
 * to the keep callback.
 */
#include "app/name_index.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <queue>

namespace tokiro {

std::string NameIndex::fold(std::string_view text) {
    // Most names are ASCII, where both steps are only lower-casing: no QString to make.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // A NUL ends each entry of the index text, so none may stay inside a name; as the needle
        // loses its own here too, no match can run from one name into the next.
        out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
        return out;
    }
    const QByteArray folded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                  .normalized(QString::NormalizationForm_KC)
                                  .toCaseFolded()
                                  .toUtf8();
    std::string out(folded.constData(), static_cast<std::size_t>(folded.size()));
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

NameIndex::Names NameIndex::gather(const Node& root) {
    Names out;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n != &root) {
            out.starts.push_back(out.text.size());
            out.text += n->name.view();
            out.text.push_back('\0');
            out.nodes.push_back(const_cast<Node*>(n));
            out.sizes.push_back(n->size);
        }
        // Reversed, so that the list comes out in tree order (pre-order, children in order).
        for (auto it = n->children.end(); it != n->children.begin();)
            stack.push_back(*--it);
    }
    // The closing offset gives the last name its end: "ab" and "c" make the starts 0, 3, 5, so
    // name(1) is 5 - 3 - 1 = 1 byte long.
    out.starts.push_back(out.text.size());
    return out;
}

NameIndex::NameIndex(const Names& names)
    : nodes_(names.nodes)
    , sizes_(names.sizes) {
    const std::size_t count = nodes_.size();
    starts_.reserve(count + 1);
    text_.reserve(names.text.size());
    for (std::size_t i = 0; i < count; ++i) {
        starts_.push_back(text_.size());
        text_ += fold(names.name(i));
        text_.push_back('\0');
    }
    starts_.push_back(text_.size());
}

std::vector<Node*> NameIndex::find(const QString& query, std::size_t limit,
                                   const std::function<bool(const Node*)>& keep) const {
    const QByteArray bytes = query.toUtf8();
    const std::string needle =
        fold(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (needle.empty() || limit == 0 || nodes_.empty()) return {};
    // The smallest of those kept so far on top; of equal sizes the later one is the smaller.
    auto smaller = [this](std::size_t a, std::size_t b) {
        return sizes_[a] != sizes_[b] ? sizes_[a] > sizes_[b] : a < b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(smaller)> best(smaller);
    const char* text = text_.data();
    const std::size_t length = text_.size();
    std::size_t at = 0;
    std::size_t entry = 0;
    while (at < length) {
        const void* hit = ::memmem(text + at, length - at, needle.data(), needle.size());
        if (!hit) break;
        // A hit never lies before starts_[entry], so the search for its name can begin there. With
        // starts 0, 3, 5 and offset 3, upper_bound stops at index 2, and one less is entry 1.
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        // The name holding it: the last that starts at or before it.
        entry =
            static_cast<std::size_t>(std::upper_bound(starts_.begin() + static_cast<std::ptrdiff_t>(entry),
                                                      starts_.end(), offset) -
                                     starts_.begin()) -
            1;
        // Moved on before the continue below, so that a rejected name is passed too; after the
        // last name this equals the length and ends the loop.
        at = starts_[entry + 1]; // one hit per name
        // With sizes 5, 9, 5 and a limit of 2, entries 0 and 1 fill the heap; entry 2 only ties
        // with entry 0 on top and comes later, so it is turned away without asking keep.
        const bool wanted = best.size() < limit || smaller(entry, best.top());
        if (!wanted || (keep && !keep(nodes_[entry]))) continue;
        best.push(entry);
        if (best.size() > limit) best.pop();
    }
    std::vector<std::size_t> order;
    order.reserve(best.size());
    // The heap gives up its lowest ranked entry first, hence the reversal afterwards.
    for (; !best.empty(); best.pop())
        order.push_back(best.top());
    std::reverse(order.begin(), order.end());
    std::vector<Node*> out;
    out.reserve(order.size());
    for (std::size_t i : order)
        out.push_back(nodes_[i]);
    return out;
}

} // namespace tokiro
