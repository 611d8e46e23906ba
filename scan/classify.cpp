#include "scan/classify.h"

#include "scan/paths.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tokiro::Classify {

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

const std::unordered_set<std::string_view>& devFolders() {
    // Never destroyed: a walker thread left blocked at exit may still read it.
    static const auto& names = *new const std::unordered_set<std::string_view>{
        "node_modules", ".git",   ".venv",   "venv", ".next",       ".astro",
        "DerivedData",  "Pods",   ".gradle", ".npm", ".pnpm-store", ".cargo",
        ".rustup",      ".pyenv", ".nvm",    ".m2",  "homebrew",
    };
    return names;
}

const std::unordered_map<std::string_view, Category>& byExtension() {
    static const auto& map = *new const std::unordered_map<std::string_view, Category>([] {
        std::unordered_map<std::string_view, Category> m;
        auto add = [&m](Category c, std::initializer_list<std::string_view> exts) {
            for (auto e : exts)
                m.emplace(e, c);
        };
        add(Category::photos, {"jpg", "jpeg", "png", "heic", "gif", "tif", "tiff", "webp", "raw", "cr2",
                               "nef", "arw", "dng", "psd", "ai", "svg", "bmp"});
        add(Category::videos, {"mp4", "mov", "m4v", "avi", "mkv", "webm", "mts", "mpg", "mpeg", "wmv"});
        add(Category::music, {"mp3", "m4a", "wav", "aiff", "aif", "aac", "flac", "caf", "ogg"});
        add(Category::documents, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers",
                                  "key", "txt", "md", "csv", "rtf", "epub"});
        add(Category::archives,
            {"zip", "dmg", "pkg", "iso", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "xip", "ipa"});
#ifdef __linux__
        // Linux packages and installers.
        add(Category::archives, {"deb", "rpm", "flatpakref", "snap"});
        add(Category::apps, {"appimage"});
#endif
        return m;
    }());
    return map;
}

// The text after the last dot of the last component; empty when there is none. A leading dot
// alone (".profile") is a hidden name, not an extension, as the platform's rule has it.
std::string_view extension(std::string_view name) {
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

} // namespace

Category file(std::string_view name) {
    auto ext = extension(name);
    if (ext.empty() || ext.size() > 16) return Category::other;
    std::string lower(ext);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
    const auto& map = byExtension();
    auto it = map.find(lower);
    return it == map.end() ? Category::other : it->second;
}

std::optional<Category> folder(std::string_view name, std::string_view path,
                               std::optional<Category> inherited) {
    if (inherited == Category::apps || inherited == Category::photos || inherited == Category::system ||
        inherited == Category::trash)
        return inherited;
    if (endsWith(name, ".app")) return Category::apps;
    if (name == ".Trash") return Category::trash;
#ifdef __linux__
    // A volume's trash and the desktop's own Trash.
    if (name.substr(0, 7) == ".Trash-" || endsWith(path, "/.local/share/Trash")) return Category::trash;
#endif
    if (endsWith(name, ".photoslibrary")) return Category::photos;
#ifdef __linux__
    if (endsWith(path, "/.local/share/flatpak/app") || path == "/var/lib/flatpak/app") return Category::apps;
#endif
    if (devFolders().count(name)) return Category::dev;
    if (name == "Caches" || name == "Logs" || name == ".cache") return Category::cache;
    if (inherited) return inherited;

    const std::string p = Paths::plain(path);
    if (p == "/Applications") return Category::apps;
#ifdef __linux__
    if (p == "/snap" || p == "/opt") return Category::apps;
#endif
    if (name == "Library") return Category::appData;
#ifdef __linux__
    if (name == ".config" || name == ".local" || name == ".var") return Category::appData;
#endif
    if (p == "/private" || p == "/System") return Category::system;
#ifdef __linux__
    if (p == "/boot" || p == "/etc" || p == "/usr") return Category::system;
    if (p == "/var/cache" || p == "/var/log" || p == "/var/tmp") return Category::cache;
#endif
    if (p == "/usr" || p == "/opt") return Category::dev;
    return std::nullopt;
}

} // namespace tokiro::Classify
