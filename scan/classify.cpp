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
    static const std::unordered_set<std::string_view> names = {
        "node_modules", ".git", ".venv", "venv", ".next", ".astro", "DerivedData", "Pods", ".gradle",
        ".npm", ".pnpm-store", ".cargo", ".rustup", ".pyenv", ".nvm", ".m2", "homebrew",
    };
    return names;
}

const std::unordered_map<std::string_view, Category>& byExtension() {
    static const std::unordered_map<std::string_view, Category> map = [] {
        std::unordered_map<std::string_view, Category> m;
        auto add = [&m](Category c, std::initializer_list<std::string_view> exts) {
            for (auto e : exts) m.emplace(e, c);
        };
        add(Category::photos, {"jpg", "jpeg", "png", "heic", "gif", "tif", "tiff", "webp", "raw", "cr2", "nef",
                               "arw", "dng", "psd", "ai", "svg", "bmp"});
        add(Category::videos, {"mp4", "mov", "m4v", "avi", "mkv", "webm", "mts", "mpg", "mpeg", "wmv"});
        add(Category::music, {"mp3", "m4a", "wav", "aiff", "aif", "aac", "flac", "caf", "ogg"});
        add(Category::documents, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key",
                                  "txt", "md", "csv", "rtf", "epub"});
        add(Category::archives,
            {"zip", "dmg", "pkg", "iso", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "xip", "ipa"});
        return m;
    }();
    return map;
}

// The text after the last dot of the last component; empty when there is none. A leading dot
// alone (".profile") is a hidden name, not an extension, as the platform's rule has it.
std::string_view extension(std::string_view name) {
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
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

std::optional<Category> folder(std::string_view name, std::string_view path, std::optional<Category> inherited) {
    if (inherited == Category::apps || inherited == Category::photos || inherited == Category::system ||
        inherited == Category::trash)
        return inherited;
    if (endsWith(name, ".app")) return Category::apps;
    if (name == ".Trash") return Category::trash;
    if (endsWith(name, ".photoslibrary")) return Category::photos;
    if (devFolders().count(name)) return Category::dev;
    if (name == "Caches" || name == "Logs" || name == ".cache") return Category::cache;
    if (inherited) return inherited;

    const std::string p = Paths::plain(path);
    if (p == "/Applications") return Category::apps;
    if (name == "Library") return Category::appData;
    if (p == "/private" || p == "/System") return Category::system;
    if (p == "/usr" || p == "/opt") return Category::dev;
    return std::nullopt;
}

} // namespace tokiro::Classify
