#include "guard/guard.h"

#include "scan/paths.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>
#include <vector>

// The names ICU's headers give its functions, which carry its version, as text.
#define TOKIRO_QUOTED(x) #x
#define TOKIRO_NAME(x) TOKIRO_QUOTED(x)
#ifndef TOKIRO_ICU_UC
#define TOKIRO_ICU_UC "libicuuc.so." TOKIRO_NAME(U_ICU_VERSION_MAJOR_NUM)
#endif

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

// ICU's case mapping, loaded at the first name that is not ASCII: the command-line modes meet
// none, and its libraries would be a good part of what they take in memory before their first
// entry. The window's toolkit has them loaded already.
struct Icu {
    decltype(&u_strFromUTF8WithSub) fromUtf8 = nullptr;
    decltype(&u_strToLower) toLower = nullptr;
    decltype(&u_strToUTF8WithSub) toUtf8 = nullptr;
};

const Icu* icu() {
    static const Icu loaded = [] {
        Icu icu;
        void* library = ::dlopen(TOKIRO_ICU_UC, RTLD_NOW | RTLD_LOCAL);
        if (!library) return icu;
        icu.fromUtf8 =
            reinterpret_cast<decltype(icu.fromUtf8)>(::dlsym(library, TOKIRO_NAME(u_strFromUTF8WithSub)));
        icu.toLower = reinterpret_cast<decltype(icu.toLower)>(::dlsym(library, TOKIRO_NAME(u_strToLower)));
        icu.toUtf8 =
            reinterpret_cast<decltype(icu.toUtf8)>(::dlsym(library, TOKIRO_NAME(u_strToUTF8WithSub)));
        return icu;
    }();
    return loaded.fromUtf8 && loaded.toLower && loaded.toUtf8 ? &loaded : nullptr;
}

// Runs `step` into `out`, growing it once when ICU asks for more room.
template <class Step> bool convert(std::basic_string<UChar>& out, Step step) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = step(out.data(), static_cast<int32_t>(out.size()), error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        error = U_ZERO_ERROR;
        length = step(out.data(), static_cast<int32_t>(out.size()), error);
    }
    if (U_FAILURE(error)) return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// Full Unicode lower case in the root locale (so "İ", "É" and the Kelvin sign fold too). Invalid
// UTF-8 becomes U+FFFD, which matches none of the lists: an odd name is never taken for a
// harmless one. Nothing when the name is not ASCII and ICU cannot be loaded or fails.
std::optional<std::string> lower(std::string_view component) {
    // Views ask for every visible row: plain ASCII, the usual case, needs no ICU.
    if (std::all_of(component.begin(), component.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::string out(component);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const Icu* u = icu();
    if (!u || component.size() > INT32_MAX / 4) return std::nullopt;
    const auto size = static_cast<int32_t>(component.size());
    std::basic_string<UChar> text(component.size(), 0);
    if (!convert(text, [&](UChar* to, int32_t room, UErrorCode& error) {
            int32_t length = 0;
            u->fromUtf8(to, room, &length, component.data(), size, 0xFFFD, nullptr, &error);
            return length;
        }))
        return std::nullopt;
    std::basic_string<UChar> lowered(text.size(), 0);
    if (!convert(lowered, [&](UChar* to, int32_t room, UErrorCode& error) {
            return u->toLower(to, room, text.data(), static_cast<int32_t>(text.size()), "", &error);
        }))
        return std::nullopt;
    std::string out(lowered.size() * 3, '\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u->toUtf8(out.data(), static_cast<int32_t>(out.size()), &length, lowered.data(),
              static_cast<int32_t>(lowered.size()), 0xFFFD, nullptr, &error);
    if (U_FAILURE(error)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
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

// A place the rules keep whatever it is called: refused itself and with every folder holding
// it; with `inside`, everything in it too.
struct Place {
    Place(std::string_view p, bool in)
        : path(standardize(p))
        , inside(in) {}
    std::string path; // absolute and standardised
    bool inside;
    // The lower-cased components below `prefix`, kept for the next question about the same home;
    // nothing when one of them cannot be lowered.
    const std::vector<std::string>* below(const std::string& prefix) const {
        if (prefix != loweredFor) {
            lowered.clear();
            known = true;
            for (auto c : split(std::string_view(path).substr(prefix.size()))) {
                auto l = lower(c);
                known = known && l;
                lowered.push_back(l.value_or(""));
            }
            loweredFor = prefix;
        }
        return known ? &lowered : nullptr;
    }

private:
    mutable std::string loweredFor;
    mutable std::vector<std::string> lowered;
    mutable bool known = true;
};

#ifdef __linux__
// A base folder from the environment; relative values are to be ignored.
std::optional<std::string> baseDirectory(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return standardize(value);
}

// The user's standard folders from xdg-user-dirs' file, read as the desktop reads it: KEY, "=",
// a double-quoted value starting with $HOME, ${HOME} or "/"; blanks around "=" and anything after
// the closing quote are allowed. A file that is missing or odd gives what it can.
void addUserDirs(const std::string& home, std::vector<Place>& places) {
    const auto config = baseDirectory("XDG_CONFIG_HOME");
    std::ifstream in((config ? *config : home + "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        const auto eq = line.find('=');
        if (eq == std::string::npos || first == std::string::npos || line[first] == '#') continue;
        const auto open = line.find_first_not_of(" \t", eq + 1);
        if (open == std::string::npos || line[open] != '"') continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = open + 1; i < line.size() && !closed; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                value += line[++i];
            else if (line[i] == '"')
                closed = true;
            else
                value += line[i];
        }
        if (!closed) continue;
        std::string full;
        for (std::string_view var : {"${HOME}", "$HOME"}) {
            if (startsWith(value, var) && (value.size() == var.size() || value[var.size()] == '/')) {
                full = home + value.substr(var.size());
                break;
            }
        }
        if (full.empty() && startsWith(value, "/")) full = value;
        if (!full.empty()) places.emplace_back(full, false);
    }
}
#endif

// The places named by the user's settings, read afresh on each call: settings may change while
// the program runs.
std::vector<Place> namedPlaces(const std::string& home) {
    std::vector<Place> places;
#ifdef __linux__
    addUserDirs(home, places);
    // The Trash and our records, also where a custom data folder puts them.
    std::vector<std::string> data = {home + "/.local/share"};
    if (auto custom = baseDirectory("XDG_DATA_HOME")) data.push_back(*custom);
    for (const auto& d : data) {
        places.emplace_back(d + "/Trash", true);
        places.emplace_back(d + "/ときろ", true);
    }
#else
    (void)home;
#endif
    return places;
}

// Whether the lower-cased components below the home folder are one of `places`, hold one, or
// (for an `inside` place) lie in one.
bool touchesPlace(const std::vector<std::string>& lowered, const std::string& prefix,
                  const std::vector<Place>& places) {
    for (const auto& place : places) {
        if (!startsWith(place.path, prefix)) continue;
        const auto* below = place.below(prefix);
        if (!below) return true; // a place that cannot be told from any other holds them all
        const auto& target = *below;
        if (target.empty()) continue;
        const std::size_t n = std::min(lowered.size(), target.size());
        if (!std::equal(lowered.begin(), lowered.begin() + static_cast<std::ptrdiff_t>(n), target.begin()))
            continue;
        if (lowered.size() <= target.size() || place.inside) return true;
    }
    return false;
}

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

namespace {

// The rules over a standardised path `s` and home `h`. `places` gives the named places; it is
// called only for paths inside the home folder.
template <class Places> bool judge(const std::string& s, const std::string& h, const Places& places) {
    if (startsWith(s, "/Applications/")) {
        return endsWith(s, ".app") && split(std::string_view(s).substr(14)).size() == 1;
    }

    // An empty, relative or root home would make every path look like it is inside it.
    if (h.empty() || h == "/" || h.front() != '/') return false;
    const std::string prefix = h + "/";
    if (!startsWith(s, prefix)) return false;

    const auto components = split(std::string_view(s).substr(prefix.size()));
    if (components.empty()) return false;
    std::vector<std::string> lowered;
    lowered.reserve(components.size());
    for (auto c : components) {
        auto l = lower(c);
        if (!l) return false; // a name that cannot be lowered could be any of the lists'
        lowered.push_back(std::move(*l));
    }

    for (const auto& c : lowered)
        if (contains(protectedComponents, c)) return false;
    // Before the rules that allow: a user folder or the Trash may sit inside ~/.cache or ~/Library.
    if (touchesPlace(lowered, prefix, places())) return false;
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
#endif
    return !insidePackage(lowered);
}

struct Identity {
    dev_t device;
    ino_t inode;
    std::string path; // where the folder really is
};

std::optional<Identity> folderIdentity(const std::string& path, bool followLink) {
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino, resolved(path)};
}

// The folders a bind mount could show again under a harmless name: the home folder, each of its
// entries the rules refuse, and the named places with the folders holding them.
std::vector<Identity> protectedFolders(const std::string& home, const std::vector<Place>& places) {
    std::vector<Identity> folders;
    auto add = [&](const std::string& path) {
        if (auto id = folderIdentity(path, true)) folders.push_back(std::move(*id));
    };
    add(home);
    auto named = [&]() -> const std::vector<Place>& { return places; };
    if (DIR* d = ::opendir(home.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = Paths::join(home, name);
            if (!judge(path, home, named)) add(path);
        }
        ::closedir(d);
    }
    // Also those outside the home folder: shown again inside it, they are still what they are.
    const std::string prefix = home + "/";
    for (const auto& place : places) {
        add(place.path);
        if (!startsWith(place.path, prefix)) continue;
        for (auto slash = place.path.find('/', prefix.size()); slash != std::string::npos;
             slash = place.path.find('/', slash + 1))
            add(place.path.substr(0, slash));
    }
    return folders;
}

// `r` judged where it really is. A folder on its way that is a protected folder under another
// path is a bind mount of it: what lies below is judged under the folder's real path. The item
// itself, when a folder (not followed: a link is trashed as the link), must be none of them.
bool passesMounts(const std::string& r, const std::string& home, const std::vector<Place>& places,
                  const std::vector<Identity>& folders) {
    auto named = [&]() -> const std::vector<Place>& { return places; };
    for (auto slash = r.find('/', home.size() + 1);; slash = r.find('/', slash + 1)) {
        const bool item = slash == std::string::npos;
        const std::string here = r.substr(0, slash);
        if (auto id = folderIdentity(here, !item)) {
            for (const auto& folder : folders) {
                if (folder.device != id->device || folder.inode != id->inode) continue;
                if (item) return false;
                if (folder.path != here && !judge(standardize(folder.path + r.substr(slash)), home, named))
                    return false;
            }
        }
        if (item) return true;
    }
}

} // namespace

bool canTrash(std::string_view path, std::string_view home) {
    if (Paths::hasNul(path) || Paths::hasNul(home)) return false;
    const std::string h = standardize(home);
    std::optional<std::vector<Place>> places;
    return judge(standardize(Paths::plain(path)), h, [&]() -> const std::vector<Place>& {
        if (!places) places = namedPlaces(h);
        return *places;
    });
}

bool canTrash(std::string_view path) {
    return canTrash(path, Paths::homeDirectory());
}

bool canTrashResolved(std::string_view path, std::string_view home) {
    if (!canTrash(path, home)) return false;
    std::string p = Paths::plain(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return false;
    // The item must be a real last component: "x/.." would trash the folder above x.
    const std::string name = p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;

    const std::string h = standardize(home);
    const std::string hr = standardize(resolved(h));
    // The named places as given, where they really are, and under the resolved home.
    std::vector<Place> places;
    for (const auto& place : namedPlaces(h)) {
        places.push_back(place);
        places.emplace_back(resolved(place.path), place.inside);
        if (hr != h && startsWith(place.path, h + "/"))
            places.emplace_back(hr + place.path.substr(h.size()), place.inside);
    }
    const auto folders = protectedFolders(hr, places);
    auto named = [&]() -> const std::vector<Place>& { return places; };

    // Resolve the folder the item is in, not the item: a link is judged, and trashed, as a link.
    // Both readings of ".." must pass: the kernel's, through the links before it, and the
    // Trash call's, which takes it as text first.
    const std::string lexical = standardize(p);
    const std::string lexicalParent = lexical.substr(0, std::max<std::size_t>(lexical.rfind('/'), 1));
    const std::string parent = slash == 0 ? "/" : p.substr(0, slash);
    for (const auto& folder : {lexicalParent, parent}) {
        const std::string r = standardize(Paths::join(resolved(folder), name));
        if (!judge(r, hr, named) || !passesMounts(r, hr, places, folders)) return false;
    }
    return true;
}

bool canTrashResolved(std::string_view path) {
    return canTrashResolved(path, Paths::homeDirectory());
}

} // namespace tokiro::Guard
