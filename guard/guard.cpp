#include "guard/guard.h"

#include "tree/paths.h"
#include "words/wording.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>
#include <unistd.h>
#include <utility>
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

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Folders are opened only to look names up in them: where the system has it, with a descriptor
// that needs the search permission alone, as a path lookup does (O_RDONLY would also need the
// permission to list). Never through a link: a folder replaced by one since it was looked at
// fails to open instead of leading elsewhere.
#if defined(O_PATH)
constexpr int lookUpOnly = O_PATH;
#elif defined(O_SEARCH)
constexpr int lookUpOnly = O_SEARCH;
#else
constexpr int lookUpOnly = O_RDONLY;
#endif
constexpr int folderFlags = lookUpOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Links followed in one resolution, as many as the kernel follows in one lookup before ELOOP.
constexpr int maxLinks = 40;

Descriptor openRoot() {
    return Descriptor(::open("/", folderFlags));
}

// The text of the link `name` in the folder `at`; nothing when it cannot be read.
std::optional<std::string> linkText(int at, const char* name, const struct stat& st) {
    // st_size is the text's length on most file systems, 0 on some; a text that grew since is
    // read again into more room.
    std::size_t room = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1;
    for (; room <= (std::size_t{1} << 20); room *= 2) {
        std::string text(room, '\0');
        const ssize_t n = ::readlinkat(at, name, text.data(), room);
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < room) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
    }
    return std::nullopt;
}

struct Walked {
    std::string path;  // where the item really is: absolute, no link, ".", ".." or empty component
    struct stat st {}; // the item's, as stat(2) gives it
    Descriptor folder; // the item's when it is a folder
};

// `path` resolved as the kernel resolves it, component by component from "/" with descriptors
// (openat, fstatat, readlinkat): links are followed wherever they stand, their own ".." from
// where they lead, at most `maxLinks` of them, and "x/" must be a folder. Unlike realpath(3)
// this knows no PATH_MAX, neither for `path` nor for where it leads. Nothing when any
// component cannot be resolved (missing, not a folder, no permission, too many links), and for
// a relative path or one holding a NUL.
std::optional<Walked> walk(std::string_view path) {
    if (path.empty() || path.front() != '/' || Paths::hasNul(path)) return std::nullopt;
    Descriptor at = openRoot();
    if (!at) return std::nullopt;
    std::string real;       // what `at` is, "" for "/"
    std::string rest(path); // what is left to resolve from `next`
    std::size_t next = 0;
    int links = 0;
    std::optional<struct stat> item; // the last component's, when it is no folder
    for (;;) {
        while (next < rest.size() && rest[next] == '/')
            ++next;
        if (next >= rest.size()) break;
        const std::size_t slash = rest.find('/', next);
        const std::size_t end = slash == std::string::npos ? rest.size() : slash;
        const std::string name = rest.substr(next, end - next);
        next = end; // a slash after it, if any, is still there: "x/" must be a folder
        const bool more = next < rest.size();
        if (name == ".") continue;
        if (name == "..") {
            // The kernel's "..", also at the top of a mount, and "/" above "/".
            at = Descriptor(::openat(at.get(), "..", folderFlags));
            if (!at) return std::nullopt;
            if (!real.empty()) real.erase(real.rfind('/'));
            continue;
        }
        struct stat st {};
        if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            if (++links > maxLinks) return std::nullopt;
            auto text = linkText(at.get(), name.c_str(), st);
            if (!text || text->empty() || Paths::hasNul(*text)) return std::nullopt;
            // The link's text stands in its place, followed by what came after the link.
            rest = *text + rest.substr(next);
            next = 0;
            if (rest.front() == '/') {
                at = openRoot();
                if (!at) return std::nullopt;
                real.clear();
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            at = Descriptor(::openat(at.get(), name.c_str(), folderFlags));
            if (!at) return std::nullopt;
            real += '/';
            real += name;
            continue;
        }
        if (more) return std::nullopt; // ENOTDIR: only a folder has anything below it
        real += '/';
        real += name;
        item = st;
        break;
    }
    Walked out;
    out.path = real.empty() ? "/" : std::move(real);
    if (item) {
        out.st = *item;
    } else {
        if (::fstat(at.get(), &out.st) != 0) return std::nullopt;
        out.folder = std::move(at);
    }
    return out;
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
        places.emplace_back(d + "/" + std::string(Wording::appName), true);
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

// The folder `path` leads to, links followed; nothing when it is none or cannot be resolved.
std::optional<Identity> folderIdentity(const std::string& path) {
    auto walked = walk(path);
    if (!walked || !S_ISDIR(walked->st.st_mode)) return std::nullopt;
    return Identity{walked->st.st_dev, walked->st.st_ino, std::move(walked->path)};
}

// The folders a bind mount could show again under a harmless name: the home folder, each of its
// entries the rules refuse, and the named places with the folders holding them. `home` is
// resolved.
std::vector<Identity> protectedFolders(const std::string& home, const std::vector<Place>& places) {
    std::vector<Identity> folders;
    auto add = [&](const std::string& path) {
        if (auto id = folderIdentity(path)) folders.push_back(std::move(*id));
    };
    auto named = [&]() -> const std::vector<Place>& { return places; };
    // Listed through its descriptor: the home folder's path may be longer than a call takes.
    if (auto walked = walk(home); walked && walked->folder) {
        folders.push_back(Identity{walked->st.st_dev, walked->st.st_ino, walked->path});
        const int listing = ::openat(walked->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DIR* d = listing < 0 ? nullptr : ::fdopendir(listing)) {
            while (const dirent* entry = ::readdir(d)) {
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..") continue;
                const std::string path = Paths::join(home, name);
                if (!judge(path, home, named)) add(path);
            }
            ::closedir(d);
        } else if (listing >= 0) {
            ::close(listing);
        }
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

// `r` judged where it really is; `r` is a resolved folder and the item's name, `home` resolved.
// A folder on its way that is a protected folder under another path is a bind mount of it: what
// lies below is judged under the folder's real path. The item itself, when a folder (not
// followed: a link is trashed as the link), must be none of them. The way is opened folder by
// folder, never through a link; a folder on it that no longer opens so is refused, an item
// that is gone is not (there is nothing to move, and the caller says so).
bool passesMounts(const std::string& r, const std::string& home, const std::vector<Place>& places,
                  const std::vector<Identity>& folders) {
    auto named = [&]() -> const std::vector<Place>& { return places; };
    const auto parts = split(r);
    const std::size_t homeDepth = split(home).size();
    if (parts.size() <= homeDepth) return false;
    Descriptor at = openRoot();
    if (!at) return false;
    std::string here;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string name(parts[i]);
        here += '/';
        here += name;
        const bool item = i + 1 == parts.size();
        struct stat st {};
        Descriptor folder;
        if (item) {
            if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
        } else {
            folder = Descriptor(::openat(at.get(), name.c_str(), folderFlags));
            if (!folder || ::fstat(folder.get(), &st) != 0) return false;
        }
        if (i >= homeDepth && S_ISDIR(st.st_mode)) {
            for (const auto& protectedFolder : folders) {
                if (protectedFolder.device != st.st_dev || protectedFolder.inode != st.st_ino) continue;
                if (item) return false;
                if (protectedFolder.path != here &&
                    !judge(standardize(protectedFolder.path + r.substr(here.size())), home, named))
                    return false;
            }
        }
        if (item) return true;
        at = std::move(folder);
    }
    return false;
}

} // namespace

std::optional<std::string> realPath(std::string_view path) {
    auto walked = walk(path);
    if (!walked) return std::nullopt;
    return std::move(walked->path);
}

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
    // What cannot be resolved is never approved: judged as text it could be anything.
    const auto homeReal = walk(h);
    if (!homeReal || !homeReal->folder) return false;
    const std::string& hr = homeReal->path;
    // The named places as given, where they really are, and under the resolved home.
    std::vector<Place> places;
    for (const auto& place : namedPlaces(h)) {
        places.push_back(place);
        if (auto real = realPath(place.path)) places.emplace_back(*real, place.inside);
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
        const auto real = realPath(folder);
        if (!real) return false;
        const std::string r = standardize(Paths::join(*real, name));
        if (!judge(r, hr, named) || !passesMounts(r, hr, places, folders)) return false;
    }
    return true;
}

bool canTrashResolved(std::string_view path) {
    return canTrashResolved(path, Paths::homeDirectory());
}

} // namespace tokiro::Guard
