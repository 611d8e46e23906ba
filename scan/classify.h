#pragma once

#include "scan/category.h"

#include <optional>
#include <string_view>

namespace tokiro::Classify {

// By the extension of the last component only, lower-cased; `other` when unknown or absent.
Category file(std::string_view name);

// `name` is the folder's last component, `path` its full path as walked, `inherited` the
// category of the folder holding it. The first rule that applies decides; none means the
// folder passes no category on and its children are classified afresh.
std::optional<Category> folder(std::string_view name, std::string_view path,
                               std::optional<Category> inherited);

} // namespace tokiro::Classify
