#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro::Scanner {

// Names or paths a walk leaves out, read as ncdu's --exclude reads them: an entry is left out
// when one pattern matches its whole path, or its path from just after any of its slashes, as a
// shell glob (fnmatch without flags: `*` and `?` also match "/" and a leading "."; `[...]`
// classes; `\` quotes). So "node_modules" leaves out every entry of that name, "*.iso" every
// such file, "src/build" a folder build in any folder src, and "/srv/cache" that one path. The
// path is the walk's spelling: the root as given, then "/" and the names below it. The root
// itself is never left out. What is left out is not stat'ed, counted, listed or entered.
class Exclusions {
public:
    Exclusions() = default;
    // Empty patterns are dropped (they match nothing); the others keep their order.
    explicit Exclusions(std::vector<std::string> patterns);

    const std::vector<std::string>& patterns() const { return patterns_; }
    bool empty() const { return patterns_.empty(); }

    // Whether the entry at `path` is left out. The walks pass their own terminated paths, which
    // need no copy.
    bool matches(std::string_view path) const;
    bool matches(const std::string& path) const { return matchesTerminated(path.c_str(), path.size()); }
    bool matches(const char* path) const;

    friend bool operator==(const Exclusions&, const Exclusions&) = default;

private:
    bool matchesTerminated(const char* path, std::size_t length) const;

    // How a pattern can match, which spares most of the tails: a plain name matches only a last
    // component equal to it, and one that starts with `*` matches a tail only when it matches
    // the whole path.
    enum class Shape : unsigned char { name, leadingStar, any };

    std::vector<std::string> patterns_;
    std::vector<Shape> shapes_;
};

// The patterns of a file as ncdu's --exclude-from reads them: one per line, a line's trailing
// "\r" dropped, empty lines skipped, every other line a pattern as it stands. Nothing, with the
// errno in `error`, when the file cannot be read (EFBIG past 1 MiB: no list of patterns is so
// long, and a device such as /dev/zero never ends).
std::optional<std::vector<std::string>> readPatterns(const std::string& file, int& error);

// The text such a file holds for `patterns`, one per line. A pattern holding a line break cannot
// be kept in one and is left out.
std::string patternsText(const std::vector<std::string>& patterns);

} // namespace tokiro::Scanner
