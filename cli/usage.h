#pragma once

#include <string>
#include <string_view>

namespace tokiro::cli {

// What `--help` prints: every mode and how the words combine. The manual pages are made from
// this very text at build time, so keep its shape: a first line "ときろ：summary", then headed
// blocks ("見出し:"), a mode as a two-space "tokiro …" line with its description indented six.
extern const std::string_view usage;

// "ときろ VERSION", the project's version.
std::string versionLine();

} // namespace tokiro::cli
