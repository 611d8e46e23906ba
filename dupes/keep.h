#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Which copy of a group of copies stays when the others go to the Trash.
namespace tokiro::Dupes {

enum class Keep { oldest, newest, shortestPath, inFolder };

struct Copy {
    std::string path;          // as the file system names it
    std::int64_t modified = 0; // seconds since 1970
};

// The index of the copy `rule` keeps, `folder` the one `inFolder` prefers. A tie goes to the
// earlier copy, so the choice follows the group's order (by path) and does not jump around.
// `inFolder` keeps the oldest copy inside the folder, or the oldest of all when none lies there.
// 0 for an empty list.
std::size_t keeper(std::span<const Copy> copies, Keep rule, std::string_view folder = {});

} // namespace tokiro::Dupes
