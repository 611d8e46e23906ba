/*
 * Builds and cuts path strings without checking that anything exists on disk, and finds the home
 * and temporary folders. The one-argument display takes its home from homeDirectory, which drops
 * trailing slashes so that the prefix test in the other display works. That test runs on the path
 * after plain has removed the data volume. Nothing is cached, so a changed environment shows at
 * the next call.
 */
#include "tree/paths.h"

#include "words/wording.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tokiro::Paths {

std::string plain(std::string_view path) {
    return std::string(plainView(path));
}

std::string_view plainView(std::string_view path) {
    if (path == dataVolume) return "/";
    // The byte after the prefix must be a slash: "/System/Volumes/Data/Users" gives "/Users",
    // while "/System/Volumes/Database" stays whole.
    if (path.size() > dataVolume.size() && path.substr(0, dataVolume.size()) == dataVolume &&
        path[dataVolume.size()] == '/')
        return path.substr(dataVolume.size());
    return path;
}

std::string display(std::string_view path, std::string_view home) {
    std::string p = plain(path);
    // With home "/home/u", "/home/u/docs" becomes "~/docs", but "/home/user2" stays as it is.
    if (p == home) return std::string(Wording::home);
    // Byte prefixes of valid UTF-8 that end at a "/" are also character prefixes.
    if (!home.empty() && p.size() > home.size() && p.compare(0, home.size(), home) == 0 &&
        p[home.size()] == '/')
        return "~" + p.substr(home.size());
    return p;
}

std::string display(std::string_view path) {
    return display(path, homeDirectory());
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        // "/home/u/" names the same folder, and paths below it must still read "~/…".
        std::string_view h = home;
        while (h.size() > 1 && h.back() == '/')
            h.remove_suffix(1);
        return std::string(h);
    }
    // The reentrant lookup: this may run on several threads at once.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the fallback size.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16'384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also yields 0, with `found` left null. pw_dir points into `buffer`,
    // so it is copied out on return.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string temporaryDirectory() {
    std::string dir = "/tmp/";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) dir = tmp;
    // An empty TMPDIR was passed over above, so back() has a character to read.
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string lastPathComponent(std::string_view path) {
    if (path.empty()) return {};
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parentPath(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    path = path.substr(0, slash);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    // For "/a" the cut at the first slash leaves nothing, which means the root.
    return path.empty() ? "/" : std::string(path);
}

std::string join(std::string_view base, std::string_view name) {
    std::string out(base);
    // A base of "/" is emptied here and gets its slash back below: "/" and "a" give "/a".
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    std::size_t skip = 0;
    while (skip < name.size() && name[skip] == '/')
        ++skip;
    out += '/';
    out += name.substr(skip);
    return out;
}

std::string wholeDiskPath() {
#ifdef __APPLE__
    return std::string(dataVolume);
#else
    return "/";
#endif
}

} // namespace tokiro::Paths
