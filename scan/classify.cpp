#include "scan/classify.h"

#include "scan/mime_globs.h"
#include "tree/paths.h"

#include <array>
#include <cstdint>
#include <initializer_list>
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

// The known extensions, lower-cased, in a table built when compiling and probed from a hash of
// their bytes: every small file of a walk or an import is looked up here.
class Extensions {
public:
    constexpr Extensions() {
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
    }

    // `ext` compared without regard to ASCII case.
    constexpr std::optional<Category> find(std::string_view ext) const {
        if (ext.size() > maxSize) return std::nullopt;
        const Key key = keyOf(ext);
        for (std::size_t i = key.hash();; i = (i + 1) % slotCount) {
            const Slot& slot = slots_[i];
            if (!slot.used) return std::nullopt;
            if (slot.key == key) return slot.category;
        }
    }

private:
    static constexpr std::size_t maxSize = 16;
    // About a quarter full, so that a probe for an unknown extension mostly ends at once.
    static constexpr std::size_t slotCount = 256;

    // The bytes of an extension packed in two words, with its length: a NUL is a byte like any.
    struct Key {
        std::uint64_t low = 0, high = 0;
        std::size_t size = 0;
        constexpr bool operator==(const Key&) const = default;
        constexpr std::size_t hash() const {
            const std::uint64_t h = (low ^ (high * 0xc2b2ae3d27d4eb4fULL) ^ size) * 0x9e3779b97f4a7c15ULL;
            return static_cast<std::size_t>(h >> 56);
        }
    };
    struct Slot {
        Key key;
        Category category = Category::other;
        bool used = false;
    };

    static constexpr Key keyOf(std::string_view ext) {
        Key key;
        key.size = ext.size();
        for (std::size_t i = 0; i < ext.size() && i < 8; ++i)
            key.low |= std::uint64_t(static_cast<unsigned char>(ext[i])) << (8 * i);
        for (std::size_t i = 8; i < ext.size(); ++i)
            key.high |= std::uint64_t(static_cast<unsigned char>(ext[i])) << (8 * (i - 8));
        key.low = lowerCase(key.low);
        key.high = lowerCase(key.high);
        return key;
    }

    // The ASCII capitals of eight bytes in lower case, all at once: a byte's top bit is set by
    // adding to its low seven bits when it is 'A' or above, or above 'Z', which no carry
    // between bytes disturbs. Bytes above 0x7f stay.
    static constexpr std::uint64_t lowerCase(std::uint64_t word) {
        constexpr std::uint64_t ones = 0x0101010101010101, highs = ones << 7;
        const std::uint64_t low7 = word & ~highs;
        const std::uint64_t fromA = low7 + ones * (0x80 - 'A');
        const std::uint64_t beyondZ = low7 + ones * (0x80 - 'Z' - 1);
        return word | ((fromA & ~beyondZ & ~word & highs) >> 2);
    }

    constexpr void add(Category c, std::initializer_list<std::string_view> exts) {
        for (auto e : exts) {
            const Key key = keyOf(e);
            std::size_t i = key.hash();
            while (slots_[i].used && !(slots_[i].key == key))
                i = (i + 1) % slotCount;
            if (!slots_[i].used) slots_[i] = Slot{key, c, true}; // the first list naming it wins
        }
    }

    std::array<Slot, slotCount> slots_{};
};

constexpr Extensions extensions;

// The text after the last dot of the last component; empty when there is none. A leading dot
// alone (".profile") is a hidden name, not an extension, as the platform's rule has it.
std::string_view extension(std::string_view name) {
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    // Back from the end to the last dot, which is in the last component unless a slash comes
    // first: only the extension's bytes are read, not the whole name twice.
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] != '.' && name[end - 1] != '/')
        --end;
    if (end == 0 || name[end - 1] == '/') return {};
    const std::size_t dot = end - 1;
    if (dot == 0 || name[dot - 1] == '/' || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

// The built-in lists first, so that every name they know keeps its category; only a name they
// leave at `other` asks the database, which is read when the first such name comes.
template <typename Globs> Category fileWith(std::string_view name, Globs&& globs) {
    auto ext = extension(name);
    if (ext.empty()) return Category::other;
    if (auto known = extensions.find(ext)) return *known;
    return globs().find(name).value_or(Category::other);
}

} // namespace

Category file(std::string_view name) {
#ifdef __linux__
    return fileWith(name, MimeGlobs::shared);
#else
    // The desktop's MIME database is a Linux one; elsewhere the lists stand alone.
    static const MimeGlobs::Table none;
    return fileWith(name, [&]() -> const MimeGlobs::Table& { return none; });
#endif
}

Category file(std::string_view name, const MimeGlobs::Table& globs) {
    return fileWith(name, [&]() -> const MimeGlobs::Table& { return globs; });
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

    const std::string_view p = Paths::plainView(path);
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
