#include "guard/guard.h"

#include "scan/paths.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <vector>

namespace tokiro::Guard {

namespace {

constexpr std::array<std::string_view, 19> packageExtensions = {
    ".app",          ".framework",    ".bundle",      ".plugin",        ".kext",
    ".xpc",          ".sparsebundle", ".sparseimage", ".photoslibrary", ".photolibrary",
    ".musiclibrary", ".tvlibrary",    ".fcpbundle",   ".fcpxlibrary",   ".imovielibrary",
    ".logicx",       ".band",         ".xcodeproj",   ".xcworkspace",
};

constexpr std::array<std::string_view, 9> mediaLibraries = {
    ".photoslibrary", ".photolibrary",  ".musiclibrary", ".tvlibrary", ".fcpbundle",
    ".fcpxlibrary",   ".imovielibrary", ".logicx",       ".band",
};

constexpr std::array<std::string_view, 3> protectedComponents = {".git", ".claude", ".ssh"};

constexpr std::array<std::string_view, 8> standardFolders = {
    "desktop", "documents", "downloads", "pictures", "movies", "music", "applications", "public",
};

#ifdef __linux__
// Also standard on freedesktop systems.
constexpr std::array<std::string_view, 2> linuxStandardFolders = {"videos", "templates"};
#endif

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view s) {
    for (auto item : list)
        if (item == s) return true;
    return false;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Full Unicode lower case (so "İ", "É" and the Kelvin sign fold too). Invalid UTF-8 becomes
// U+FFFD, which matches none of the lists: an odd name is never taken for a harmless one.
std::string lower(std::string_view component) {
    std::string out;
    auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(component.data(), static_cast<int32_t>(component.size())));
    text.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= s.size()) {
        auto slash = s.find('/', start);
        auto end = slash == std::string_view::npos ? s.size() : slash;
        if (end > start) parts.push_back(s.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// realpath(3) of `path`, or `path` itself when it cannot be resolved.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (!path.empty() && ::realpath(path.c_str(), buf)) return buf;
    return path;
}

#ifdef __linux__
// The user's own standard folders, from the xdg-user-dirs file in `home`, each as its
// lower-cased components below `home`. A file that is missing or odd gives what it can.
std::vector<std::vector<std::string>> userDirs(const std::string& home) {
    std::vector<std::vector<std::string>> dirs;
    std::ifstream in(home + "/.config/user-dirs.dirs");
    std::string line;
    while (dirs.size() < 64 && std::getline(in, line)) {
        auto eq = line.find('=');
        auto first = line.find_first_not_of(" \t");
        if (eq == std::string::npos || first == std::string::npos || line[first] == '#') continue;
        std::string_view raw = std::string_view(line).substr(eq + 1);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r'))
            raw.remove_suffix(1);
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') continue;
        raw = raw.substr(1, raw.size() - 2);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            value += raw[i];
        }
        std::string relative;
        if (startsWith(value, "$HOME/"))
            relative = value.substr(6);
        else if (startsWith(value, home + "/"))
            relative = value.substr(home.size() + 1);
        else
            continue;
        const std::string standardized = standardize("/" + relative);
        std::vector<std::string> components;
        for (auto c : split(standardized))
            components.push_back(lower(c));
        if (!components.empty()) dirs.push_back(std::move(components));
    }
    return dirs;
}
#endif

} // namespace

namespace {
// Inside a package, or a whole media library.
bool insidePackage(const std::vector<std::string>& lowered) {
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        for (auto suffix : packageExtensions) {
            if (!endsWith(lowered[i], suffix)) continue;
            if (i + 1 < lowered.size()) return true;
            if (contains(mediaLibraries, suffix)) return true;
            break;
        }
    }
    return false;
}
} // namespace

std::string standardize(std::string_view path) {
    const bool absolute = startsWith(path, "/");
    std::vector<std::string_view> kept;
    for (auto part : split(path)) {
        if (part == ".") continue;
        if (part == ".." && absolute) {
            if (!kept.empty()) kept.pop_back(); // above "/" stays at "/"
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return out;
}

bool canTrash(std::string_view path, std::string_view home) {
    const std::string s = standardize(Paths::plain(path));

    if (startsWith(s, "/Applications/")) {
        return endsWith(s, ".app") && split(std::string_view(s).substr(14)).size() == 1;
    }

    // An empty, relative or root home would make every path look like it is inside it.
    const std::string h = standardize(home);
    if (h.empty() || h == "/" || h.front() != '/') return false;
    const std::string prefix = h + "/";
    if (!startsWith(s, prefix)) return false;

    const auto components = split(std::string_view(s).substr(prefix.size()));
    if (components.empty()) return false;
    std::vector<std::string> lowered;
    lowered.reserve(components.size());
    for (auto c : components)
        lowered.push_back(lower(c));

    for (const auto& c : lowered)
        if (contains(protectedComponents, c)) return false;
#ifdef __linux__
    // Inside ~/.cache is what caches are for; ~/.cache itself stays.
    if (components[0] == ".cache" && components.size() >= 2) return !insidePackage(lowered);
#endif
    if (startsWith(components[0], ".")) return false;
    if (lowered[0] == "library")
        return components.size() >= 3 && (lowered[1] == "caches" || lowered[1] == "logs");
    if (components.size() == 1 && contains(standardFolders, lowered[0])) return false;
#ifdef __linux__
    if (components.size() == 1 && contains(linuxStandardFolders, lowered[0])) return false;
    // The folder itself or one holding it: moving either takes the user's folder along.
    for (const auto& dir : userDirs(h))
        if (dir.size() >= lowered.size() && std::equal(lowered.begin(), lowered.end(), dir.begin()))
            return false;
#endif
    return !insidePackage(lowered);
}

bool canTrash(std::string_view path) {
    return canTrash(path, Paths::homeDirectory());
}

bool canTrashResolved(std::string_view path, std::string_view home) {
    if (!canTrash(path, home)) return false;
    // Resolve the folder the item is in, not the item: a link is judged, and trashed, as a link.
    const std::string s = standardize(Paths::plain(path));
    const auto slash = s.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = slash == 0 ? "/" : s.substr(0, slash);
    const std::string r = Paths::join(resolved(parent), s.substr(slash + 1));
    return canTrash(r, resolved(std::string(home)));
}

bool canTrashResolved(std::string_view path) {
    return canTrashResolved(path, Paths::homeDirectory());
}

} // namespace tokiro::Guard
