/*
 * Decides whether a walked path matches a list of shell patterns, and converts such lists from and
 * to text with one pattern per line. The constructor sorts each pattern by shape once, so that
 * matching can skip fnmatch calls that could not change the answer. Reading gives either the whole
 * list or an errno, never part of a list.
 */
#include "scan/exclusions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <sys/stat.h>

namespace tokiro::Scanner {

Exclusions::Exclusions(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)) {
    std::erase_if(patterns_, [](const std::string& p) { return p.empty(); });
    // Runs after the empty patterns are gone, so p[0] exists and shapes_[k] describes
    // patterns_[k].
    for (const auto& p : patterns_)
        shapes_.push_back(p.find_first_of("*?[\\/") == std::string::npos ? Shape::name
                          : p[0] == '*'                                  ? Shape::leadingStar
                                                                         : Shape::any);
}

bool Exclusions::matches(std::string_view path) const {
    // A path with a NUL inside would reach fnmatch cut short and could match as another path.
    if (patterns_.empty() || path.find('\0') != std::string_view::npos) return false;
    const std::string text(path); // fnmatch wants a terminated string
    return matchesTerminated(text.c_str(), text.size());
}

bool Exclusions::matches(const char* path) const {
    return !patterns_.empty() && matchesTerminated(path, std::strlen(path));
}

bool Exclusions::matchesTerminated(const char* text, std::size_t length) const {
    const std::string_view path(text, length);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (std::size_t k = 0; k < patterns_.size(); ++k) {
        const std::string& pattern = patterns_[k];
        if (shapes_[k] == Shape::name) {
            if (last == pattern || path == pattern) return true;
            continue;
        }
        if (::fnmatch(pattern.c_str(), text, 0) == 0) return true;
        // The star also matches slashes, so it would have absorbed whatever precedes a matching
        // tail: no tail can succeed where the whole path failed.
        if (shapes_[k] == Shape::leadingStar) continue;
        // Every tail that starts a component: a run of slashes counts as one.
        for (std::size_t i = 0; i + 1 < length; ++i)
            if (text[i] == '/' && text[i + 1] != '/' && ::fnmatch(pattern.c_str(), text + i + 1, 0) == 0)
                return true;
    }
    return false;
}

std::optional<std::vector<std::string>> readPatterns(const std::string& file, int& error) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = errno ? errno : ENOENT;
        return std::nullopt;
    }
    // More than any list of patterns holds: a device that never ends (/dev/zero) or a file
    // that is no such list is refused rather than read into memory.
    constexpr std::size_t mostBytes = 1 << 20;
    std::string text;
    char buffer[4096];
    // The last, short read fails but still delivers bytes: 5000 bytes arrive as 4096, then 904,
    // which gcount keeps from being lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > mostBytes) {
            error = EFBIG;
            return std::nullopt;
        }
    }
    if (in.bad()) {
        error = errno ? errno : EIO;
        return std::nullopt;
    }
    std::vector<std::string> patterns;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Without a final newline this passes the end of the text, which ends the loop.
        at = end + 1;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) patterns.push_back(std::move(line));
    }
    return patterns;
}

std::string patternsText(const std::vector<std::string>& patterns) {
    std::string text;
    for (const auto& p : patterns) {
        // Written out, a pattern with a newline would read back as two.
        if (p.empty() || p.find_first_of("\r\n") != std::string::npos) continue;
        text += p;
        text += '\n';
    }
    return text;
}

} // namespace tokiro::Scanner
