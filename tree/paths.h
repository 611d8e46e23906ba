#pragma once

#include <string>
#include <string_view>

namespace tokiro::Paths {

// The macOS data volume's mount point. The prefix rule of `plain` stays the same on every
// platform, so records and guard cases read the same everywhere.
inline constexpr std::string_view dataVolume = "/System/Volumes/Data";

// The path without the data-volume prefix.
std::string plain(std::string_view path);
// The same as a part of `path` (or "/"), for rules that only compare it.
std::string_view plainView(std::string_view path);

// The path as shown to the user: the home folder as "ホーム", paths below it starting with "~".
std::string display(std::string_view path);
std::string display(std::string_view path, std::string_view home);

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string homeDirectory();

// The temporary folder, always ending in "/": $TMPDIR, else "/tmp/".
std::string temporaryDirectory();

// The last component, as the platform's path helpers have it: trailing slashes ignored,
// "/" for the root, the input itself when it has no slash.
std::string lastPathComponent(std::string_view path);

// The path without its last component and the slashes before it: "/a/b/" gives "/a", "/a" and
// "/" give "/", a bare name gives "".
std::string parentPath(std::string_view path);

// `base` and `name` joined with exactly one slash between them.
std::string join(std::string_view base, std::string_view name);

// Paths reach the file system as C strings, which end at the first NUL: a call would act on
// another item than the one named. No real name holds one.
inline bool hasNul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

// The folder the whole-disk target walks and whose volume `DiskSpace::current` reads.
std::string wholeDiskPath();

} // namespace tokiro::Paths
