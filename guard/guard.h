#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tokiro::Guard {

// Whether the item at `path` may be moved to the Trash, judged from the text alone (the
// lexical standardisation touches nothing on disk). `home` is the user's home folder.
bool canTrash(std::string_view path, std::string_view home);
bool canTrash(std::string_view path);

// The stricter question asked right before a move: the same after resolving symbolic links
// in the item's parent folder and in `home` (the item itself is judged as a link), with
// `realPath`, so for paths of any length. False whenever either cannot be resolved.
bool canTrashResolved(std::string_view path, std::string_view home);
bool canTrashResolved(std::string_view path);

// Where the absolute `path` really is, as realpath(3) gives it (every link followed, at most 40
// in all, "x/" a folder), but walked from "/" by descriptors, so that neither `path` nor the
// result is bound by PATH_MAX. Nothing when it cannot be resolved, for a relative path and
// for one holding a NUL.
std::optional<std::string> realPath(std::string_view path);

// "." and empty components removed, a trailing "/" dropped, ".." resolved in absolute paths
// (".." above "/" stays at "/"). Relative paths keep their "..".
std::string standardize(std::string_view path);

} // namespace tokiro::Guard
