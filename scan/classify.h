#pragma once

#include "tree/category.h"

#include <optional>
#include <string_view>

namespace tokiro::MimeGlobs {
class Table;
}

namespace tokiro::Classify {

// By the extension of the last component only, lower-cased; `other` when unknown or absent.
// On Linux an extension the built-in lists do not know is looked up in the shared MIME
// database of this machine (by name alone); without one it stays `other`.
Category file(std::string_view name);
// The same with `globs` in place of this machine's database.
Category file(std::string_view name, const MimeGlobs::Table& globs);

// `name` is the folder's last component, `path` its full path as walked, `inherited` the
// category of the folder holding it. The first rule that applies decides; none means the
// folder passes no category on and its children are classified afresh.
std::optional<Category> folder(std::string_view name, std::string_view path,
                               std::optional<Category> inherited);

} // namespace tokiro::Classify
