/*
 * Each rule supplies only a strict comparison; one linear pass shared by all of them keeps the
 * first copy that no later one beats.
 */
#include "dupes/keep.h"

namespace tokiro::Dupes {

namespace {

bool inside(std::string_view path, std::string_view folder) {
    // A lone "/" is left whole for the root case below.
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.empty()) return false;
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    // The slash check stops a sibling from matching: for "/a/b", "/a/b/c" is inside and "/a/bc" is
    // not.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

template <class Better> std::size_t best(std::span<const Copy> copies, const Better& better) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < copies.size(); ++i)
        if (better(copies[i], copies[chosen])) chosen = i;
    return chosen;
}

} // namespace

std::size_t keeper(std::span<const Copy> copies, Keep rule, std::string_view folder) {
    if (copies.empty()) return 0;
    const auto older = [](const Copy& a, const Copy& b) { return a.modified < b.modified; };
    switch (rule) {
    case Keep::oldest:
        return best(copies, older);
    case Keep::newest:
        return best(copies, [](const Copy& a, const Copy& b) { return a.modified > b.modified; });
    case Keep::shortestPath:
        return best(copies, [](const Copy& a, const Copy& b) { return a.path.size() < b.path.size(); });
    case Keep::inFolder:
        return best(copies, [&](const Copy& a, const Copy& b) {
            const bool aIn = inside(a.path, folder), bIn = inside(b.path, folder);
            // With both or neither inside, age decides, so an empty `folder` acts like `oldest`.
            return aIn != bIn ? aIn : older(a, b);
        });
    }
    return 0;
}

} // namespace tokiro::Dupes
