#include "scan/mime_globs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace tokiro::MimeGlobs {

namespace {

enum class Match { exact, prefix };

struct TypeRule {
    std::string_view type;
    Category category;
    Match match = Match::exact;
};

// Media types to categories, the first rule that applies decides. Exceptions come before the
// families they leave: a compressed PDF is an archive, as "report.pdf.gz" is by its extension;
// DjVu is scanned pages, read like a PDF. Static libraries (application/x-archive, "*.a"),
// virtual disks, ROMs and executables stay in その他: none is an archive to unpack or a
// document to read.
constexpr TypeRule typeRules[] = {
    {"application/x-gzpdf", Category::archives},
    {"application/x-bzpdf", Category::archives},
    {"application/x-lzpdf", Category::archives},
    {"application/x-xzpdf", Category::archives},
    {"application/x-gzpostscript", Category::archives},
    {"application/x-bzpostscript", Category::archives},
    {"application/x-gzdvi", Category::archives},
    {"application/x-bzdvi", Category::archives},
    {"image/x-gzeps", Category::archives},
    {"image/x-bzeps", Category::archives},
    {"image/vnd.djvu", Category::documents, Match::prefix},

    {"image/", Category::photos, Match::prefix},
    // Drawings and layered paintings, like .ai and .psd.
    {"application/vnd.corel-draw", Category::photos},
    {"application/x-krita", Category::photos},

    {"video/", Category::videos, Match::prefix},
    {"application/vnd.rn-realmedia", Category::videos},
    {"application/vnd.ms-asf", Category::videos},
    {"application/mxf", Category::videos},

    // Tracker modules share their extensions with far commoner files: go.mod, GRUB's and
    // Fortran's .mod, translations in .it.
    {"audio/x-mod", Category::other},
    {"audio/x-it", Category::other},
    {"audio/", Category::music, Match::prefix},
    {"application/x-shorten", Category::music},

    {"application/pdf", Category::documents},
    {"application/rtf", Category::documents},
    {"application/postscript", Category::documents},
    {"application/x-dvi", Category::documents},
    {"application/oxps", Category::documents},
    {"application/vnd.ms-xpsdocument", Category::documents},
    {"application/vnd.oasis.opendocument.", Category::documents, Match::prefix},
    {"application/vnd.openxmlformats-officedocument.", Category::documents, Match::prefix},
    {"application/vnd.sun.xml.", Category::documents, Match::prefix},
    {"application/vnd.stardivision.", Category::documents, Match::prefix},
    {"application/msword", Category::documents, Match::prefix},
    {"application/vnd.ms-word", Category::documents, Match::prefix},
    {"application/vnd.ms-excel", Category::documents, Match::prefix},
    {"application/vnd.ms-powerpoint", Category::documents, Match::prefix},
    {"application/vnd.ms-visio", Category::documents, Match::prefix},
    {"application/vnd.visio", Category::documents},
    {"application/vnd.ms-works", Category::documents},
    {"application/vnd.ms-access", Category::documents},
    {"application/vnd.apple.pages", Category::documents},
    {"application/vnd.apple.numbers", Category::documents},
    {"application/vnd.apple.keynote", Category::documents},
    {"application/vnd.wordperfect", Category::documents},
    {"application/vnd.lotus-1-2-3", Category::documents},
    {"application/vnd.lotus-wordpro", Category::documents},
    {"application/x-abiword", Category::documents},
    {"application/x-gnumeric", Category::documents},
    {"application/x-kword", Category::documents},
    {"application/x-kspread", Category::documents},
    {"application/x-kpresenter", Category::documents},
    {"application/x-mswrite", Category::documents},
    {"application/x-hwp", Category::documents},
    {"application/x-lyx", Category::documents},
    // Books, comic books among them.
    {"application/epub+zip", Category::documents},
    {"application/x-mobipocket-ebook", Category::documents},
    {"application/vnd.amazon.mobi8-ebook", Category::documents},
    {"application/x-fictionbook+xml", Category::documents},
    {"application/vnd.comicbook", Category::documents, Match::prefix},
    {"application/x-cb7", Category::documents},
    {"application/x-cbt", Category::documents},
    // Plain text, as .txt, .md and .csv are; source code is text too but no document.
    {"text/plain", Category::documents},
    {"text/markdown", Category::documents},
    {"text/csv", Category::documents},
    {"text/tab-separated-values", Category::documents},

    {"application/zip", Category::archives},
    {"application/gzip", Category::archives},
    {"application/zlib", Category::archives},
    {"application/zstd", Category::archives},
    {"application/vnd.rar", Category::archives},
    {"application/x-7z-compressed", Category::archives},
    {"application/x-tar", Category::archives},
    {"application/x-ustar", Category::archives},
    {"application/x-tarz", Category::archives},
    {"application/x-tzo", Category::archives},
    {"application/x-compress", Category::archives},
    {"application/x-compressed-tar", Category::archives},
    {"application/x-bzip", Category::archives, Match::prefix}, // and -compressed-tar
    {"application/x-xz", Category::archives, Match::prefix},
    {"application/x-lz4", Category::archives, Match::prefix},
    {"application/x-lzip", Category::archives, Match::prefix},
    {"application/x-lzma", Category::archives, Match::prefix},
    {"application/x-lrzip", Category::archives, Match::prefix},
    {"application/x-zstd-compressed-tar", Category::archives},
    {"application/x-lzop", Category::archives},
    {"application/x-cpio", Category::archives, Match::prefix},
    {"application/x-arj", Category::archives},
    {"application/x-lha", Category::archives},
    {"application/x-lhz", Category::archives},
    {"application/x-ace", Category::archives},
    {"application/x-alz", Category::archives},
    {"application/x-stuffit", Category::archives},
    {"application/x-zoo", Category::archives},
    {"application/x-xar", Category::archives},
    {"application/x-qpress", Category::archives},
    {"application/x-dar", Category::archives},
    {"application/x-ms-wim", Category::archives},
    {"application/vnd.ms-cab-compressed", Category::archives},
    // Disk images and installers, as .iso, .dmg and .deb are.
    {"application/x-cd-image", Category::archives},
    {"application/x-compressed-iso", Category::archives},
    {"application/x-apple-diskimage", Category::archives},
    {"application/x-raw-disk-image", Category::archives, Match::prefix},
    {"application/vnd.squashfs", Category::archives},
    {"application/vnd.debian.binary-package", Category::archives},
    {"application/x-rpm", Category::archives},
    {"application/x-source-rpm", Category::archives},
    {"application/vnd.flatpak", Category::archives, Match::prefix},
    {"application/vnd.snap", Category::archives},
    {"application/vnd.android.package-archive", Category::archives},
    {"application/x-msi", Category::archives},
};

constexpr unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

void lowerInto(std::string_view s, char* out) {
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char>(lower(static_cast<unsigned char>(s[i])));
}

// The whole file, or nothing when it is missing, not a plain file or over the bound. A FIFO or
// a device put in its place must not block the walk, hence O_NONBLOCK before the check.
std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= Table::maxFileBytes) {
        // One byte more than it had, to see whether it grew.
        std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t got = 0;
        bool failed = false;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that grew while read is being written: its last line may be cut, so none counts.
        if (!failed && got <= static_cast<std::size_t>(st.st_size)) {
            text.resize(got);
            out = std::move(text);
        }
    }
    ::close(fd);
    return out;
}

struct Glob {
    std::uint8_t weight = 0;
    std::string_view type;
    std::string_view suffix; // after "*.", empty for __NOGLOBS__
    bool noGlobs = false;
    bool caseSensitive = false;
};

// One line "weight:type:glob[:flags]"; nothing for comments and anything malformed.
std::optional<Glob> parse(std::string_view line) {
    if (line.empty() || line.front() == '#') return std::nullopt;
    std::array<std::string_view, 4> fields;
    std::size_t count = 0;
    while (count < 3) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) break;
        fields[count++] = line.substr(0, colon);
        line.remove_prefix(colon + 1);
    }
    if (count < 2) return std::nullopt;
    fields[count++] = line; // the glob, or the flags after it

    Glob g;
    const std::string_view weight = fields[0];
    if (weight.empty() || weight.size() > 3) return std::nullopt;
    unsigned w = 0;
    for (char c : weight) {
        if (c < '0' || c > '9') return std::nullopt;
        w = w * 10 + static_cast<unsigned>(c - '0');
    }
    if (w > 100) return std::nullopt;
    g.weight = static_cast<std::uint8_t>(w);

    g.type = fields[1];
    const std::size_t slash = g.type.find('/');
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == g.type.size()) return std::nullopt;
    for (char c : g.type)
        if (c <= ' ' || c > '~') return std::nullopt;

    if (count == 4) {
        for (std::string_view flags = fields[3]; !flags.empty();) {
            const std::size_t comma = flags.find(',');
            if (flags.substr(0, comma) == "cs") g.caseSensitive = true;
            if (comma == std::string_view::npos) break;
            flags.remove_prefix(comma + 1);
        }
    }

    const std::string_view glob = fields[2];
    if (glob == "__NOGLOBS__") {
        g.noGlobs = true;
        return g;
    }
    // Only "*.ext": names given whole and patterns with more than a leading star are left out.
    if (glob.size() < 3 || glob.substr(0, 2) != "*." || glob.size() - 2 > Table::maxSuffixBytes)
        return std::nullopt;
    g.suffix = glob.substr(2);
    for (char c : g.suffix) {
        const auto u = static_cast<unsigned char>(c);
        if (u < ' ' || c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || c == '/')
            return std::nullopt;
    }
    if (g.suffix.front() == '.' || g.suffix.back() == '.' || g.suffix.find("..") != std::string_view::npos)
        return std::nullopt;
    return g;
}

// Strips trailing slashes and everything up to the last one.
std::string_view lastComponent(std::string_view name) {
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

Category categoryOf(std::string_view type) {
    for (const TypeRule& r : typeRules) {
        if (r.match == Match::exact ? type == r.type : type.substr(0, r.type.size()) == r.type)
            return r.category;
    }
    return Category::other;
}

void Table::merge(Entry& have, Entry e) {
    if (e.weight > have.weight) {
        have = e;
    } else if (e.weight == have.weight && e.category != have.category) {
        // The name alone cannot tell, as for ".ts" (a translation or a video): neither wins.
        have.category = Category::other;
    }
}

Table Table::load(const std::vector<std::string>& dataDirs) {
    Table table;
    // The types a more important folder marked __NOGLOBS__: less important globs for them go.
    std::unordered_set<std::string> dropped;
    std::size_t folders = 0;
    for (const std::string& dir : dataDirs) {
        if (++folders > maxFolders) break;
        const auto text = readSmallFile(dir + "/mime/globs2");
        if (!text) continue;
        std::vector<std::string> droppedHere;
        std::string_view rest = *text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const auto g = parse(line);
            if (!g || dropped.count(std::string(g->type))) continue;
            if (g->noGlobs) {
                droppedHere.emplace_back(g->type);
                continue;
            }
            if (table.globs_ >= maxGlobs) break;
            const Entry e{g->weight, categoryOf(g->type)};
            std::string key(g->suffix);
            lowerInto(key, key.data());
            std::size_t dots = 0;
            for (char c : key)
                dots += c == '.';
            table.maxDots_ = std::max(table.maxDots_, dots);
            Slot& slot = table.slots_[std::move(key)];
            if (g->caseSensitive) {
                auto same = std::find_if(slot.exact.begin(), slot.exact.end(),
                                         [&](const auto& x) { return x.first == g->suffix; });
                if (same != slot.exact.end()) {
                    merge(same->second, e);
                } else {
                    slot.exact.emplace_back(g->suffix, e);
                    ++table.globs_;
                }
            } else if (slot.folded) {
                merge(*slot.folded, e);
            } else {
                slot.folded = e;
                ++table.globs_;
            }
        }
        for (auto& t : droppedHere)
            dropped.insert(std::move(t));
    }
    return table;
}

std::optional<Category> Table::find(std::string_view name) const {
    const std::string_view component = lastComponent(name);
    std::optional<Entry> best;
    std::size_t bestSize = 0;
    auto consider = [&](const Entry& e, std::size_t size) {
        if (!best || e.weight > best->weight || (e.weight == best->weight && size > bestSize)) {
            best = e;
            bestSize = size;
        } else if (e.weight == best->weight && size == bestSize && e.category != best->category) {
            best->category = Category::other;
        }
    };
    // Suffixes from the last dot leftwards, as long as a glob can be: "zst", then "tar.zst". A
    // dot that starts the name begins no extension.
    std::array<char, maxSuffixBytes> folded;
    std::size_t dots = 0;
    for (std::size_t i = component.size(); i-- > 1;) {
        if (component[i] != '.') continue;
        const std::string_view suffix = component.substr(i + 1);
        if (suffix.empty() || suffix.size() > maxSuffixBytes) break;
        lowerInto(suffix, folded.data());
        const auto it = slots_.find(std::string_view(folded.data(), suffix.size()));
        if (it != slots_.end()) {
            if (it->second.folded) consider(*it->second.folded, suffix.size());
            for (const auto& [spelling, e] : it->second.exact)
                if (spelling == suffix) consider(e, suffix.size());
        }
        if (++dots > maxDots_) break;
    }
    if (!best) return std::nullopt;
    return best->category;
}

std::vector<std::string> dataDirs(const char* dataHome, const char* dirs, const char* home) {
    std::vector<std::string> out;
    if (dataHome && dataHome[0] == '/')
        out.emplace_back(dataHome);
    else if (home && home[0] == '/')
        out.push_back(std::string(home) + "/.local/share");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (true) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') out.emplace_back(dir);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return out;
}

const Table& shared() {
    // Never destroyed: a walker thread left blocked at exit may still read it.
    static const Table& table = *new const Table(Table::load(
        dataDirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"))));
    return table;
}

} // namespace tokiro::MimeGlobs
