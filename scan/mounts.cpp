/*
 * Turns the text of a kernel mount table into the volumes a user can scan. read loads the table,
 * parse makes a Mount of each well-formed line, and scannable drops system, covered and duplicate
 * mounts. read then leaves out those it cannot enter or measure and adds labels, matching devices
 * by their resolved paths. Table order has to survive until scannable, because a later line can
 * cover an earlier one. holding stands apart: it picks the mount point a path belongs to from a
 * plain list.
 */
#include "scan/mounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro::Mounts {

namespace {

// Splits at spaces and drops empty pieces, so doubled or trailing spaces add no field. The views
// point into `line`, whose text must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) out.push_back(line.substr(at, end - at));
        // When no space is left, this puts `at` one past the size, which ends the loop.
        at = end + 1;
    }
    return out;
}

// Accepts `text` only when all of it is a decimal number that fits: "8x", "" and "-1" fail. `out`
// may already be written on failure ("8x" leaves 8), so use it only after true.
bool number(std::string_view text, unsigned& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<Mount> parseLine(std::string_view line) {
    const auto f = fields(line);
    // id parent major:minor root mount-point options [optional...] - type source [super-options]
    if (f.size() < 8) return std::nullopt;
    Mount m;
    if (!number(f[0], m.id) || !number(f[1], m.parent)) return std::nullopt;
    const auto colon = f[2].find(':');
    if (colon == std::string_view::npos || !number(f[2].substr(0, colon), m.major) ||
        !number(f[2].substr(colon + 1), m.minor))
        return std::nullopt;
    // The number of optional fields varies and may be zero, so the separator is searched for from
    // index 6, the first place it can stand. The size check above keeps that start inside the
    // vector, and a separator with no type after it is refused.
    const auto dash = std::find(f.begin() + 6, f.end(), std::string_view("-"));
    if (dash == f.end() || std::next(dash) == f.end()) return std::nullopt;
    m.root = unescapeOctal(f[3]);
    m.mountPoint = unescapeOctal(f[4]);
    m.type = unescapeOctal(*std::next(dash));
    // The source may be missing: with exactly eight fields the type is the last one and `source`
    // stays empty.
    if (std::next(dash, 2) != f.end()) m.source = unescapeOctal(*std::next(dash, 2));
    // Some mounts have a root that is no path, as nsfs does with "net:[...]". Later steps compare
    // roots and mount points as absolute paths, so such lines are dropped here.
    if (!m.root.starts_with('/') || !m.mountPoint.starts_with('/')) return std::nullopt;
    return m;
}

// `path` is `folder` or lies below it.
bool within(std::string_view path, std::string_view folder) {
    // "/" needs its own case: the test below would look for a slash right after the folder, and in
    // "/home" that character is 'h'.
    if (folder == "/") return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash, so "/run/media" lies within "/run" but
    // "/runner" does not. Equal lengths are tested first, which keeps the index in range.
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Kernel interfaces, automount triggers, images and layers: none holds files a user keeps.
bool pseudoType(std::string_view type) {
    // Compared as whole names, so "fuse.sshfs" and "tmpfs" pass. Keep the array size equal to the
    // number of names: a larger one would pad with empty names, and an empty type would match.
    static constexpr std::array<std::string_view, 31> types{"proc",
                                                            "sysfs",
                                                            "devtmpfs",
                                                            "devpts",
                                                            "cgroup",
                                                            "cgroup2",
                                                            "securityfs",
                                                            "debugfs",
                                                            "tracefs",
                                                            "pstore",
                                                            "bpf",
                                                            "configfs",
                                                            "fusectl",
                                                            "mqueue",
                                                            "hugetlbfs",
                                                            "autofs",
                                                            "binfmt_misc",
                                                            "efivarfs",
                                                            "rpc_pipefs",
                                                            "nsfs",
                                                            "selinuxfs",
                                                            "nfsd",
                                                            "ramfs",
                                                            "overlay",
                                                            "squashfs",
                                                            "fuse.snapfuse",
                                                            "fuse.squashfuse",
                                                            "fuse.lxcfs",
                                                            "fuse.gvfsd-fuse",
                                                            "fuse.portal",
                                                            "fuse.xdg-document-portal"};
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool systemPlace(std::string_view mountPoint) {
    // Must come before the loop, where "/run" would match these mounts too.
    if (within(mountPoint, "/run/media")) return false;
    for (std::string_view place : {"/proc", "/sys", "/dev", "/run"})
        if (within(mountPoint, place)) return true;
    return false;
}

// Climbs from the child's parent, so a mount does not count as its own descendant. The ancestor's
// number is compared before it is looked up.
bool descendsFrom(const std::vector<Mount>& mounts, std::size_t child, unsigned ancestor) {
    // The parent links form a tree; the bound keeps a damaged table from looping.
    unsigned id = mounts[child].parent;
    for (std::size_t steps = 0; steps <= mounts.size(); ++steps) {
        if (id == ancestor) return true;
        const auto up =
            std::find_if(mounts.begin(), mounts.end(), [&](const Mount& m) { return m.id == id; });
        // The climb ends at a parent that is not in the table, as the topmost mount's may be, or
        // at a mount that is its own parent.
        if (up == mounts.end() || up->parent == id) return false;
        id = up->parent;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Falls back to the path as given when it cannot be resolved. labels and read both go through
// here, so their device paths are compared in the same form.
std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer)) return buffer;
    return path;
}

// Each device's label, by the device's real path.
std::map<std::string, std::string> labels(const std::string& byLabel) {
    std::map<std::string, std::string> out;
    DIR* dir = ::opendir(byLabel.c_str());
    // Without the folder there are no labels; the volumes are still listed.
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The link is resolved by its raw name, since the escaped form is what exists on disk;
        // only the label is decoded. If two links lead to one device, emplace keeps the first one
        // read.
        out.emplace(realPath(byLabel + "/" + name), unescapeLabel(name));
    }
    ::closedir(dir);
    return out;
}

bool enterable(const std::string& path) {
    struct stat st {};
    // Scanning needs both rights on a folder: read to list it, execute to reach its entries.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

} // namespace

std::string unescapeOctal(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte (\377 is 255). The length test
        // comes first so that the digits are not read past the end.
        if (field[i] == '\\' && field.size() - i >= 4 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            // With the loop's own step this passes all four characters, so a decoded backslash
            // never starts another escape: "\134040" becomes the text "\040".
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::string unescapeLabel(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && name.size() - i >= 4 && name[i + 1] == 'x' && hexDigit(name[i + 2]) >= 0 &&
            hexDigit(name[i + 3]) >= 0) {
            // For "\x2f" this gives 2 * 16 + 15 = 47, a slash.
            out.push_back(static_cast<char>(hexDigit(name[i + 2]) * 16 + hexDigit(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

std::vector<Mount> parse(std::string_view text) {
    std::vector<Mount> out;
    std::size_t at = 0;
    // Stops at the size itself, so a final newline adds no empty line.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        if (auto m = parseLine(text.substr(at, end - at))) out.push_back(std::move(*m));
        at = end + 1;
    }
    return out;
}

// Works in two passes: the first collects the indices of visible, wanted mounts, the second
// removes duplicates among those alone. A bind mount is therefore not dropped in favour of a mount
// that is itself hidden or filtered out.
std::vector<Mount> scannable(const std::vector<Mount>& entries) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Mount& m = entries[i];
        const bool root = m.mountPoint == "/";
        // The root file system skips this filter but can still be hidden below by a later mount on
        // "/".
        if (!root && (pseudoType(m.type) || systemPlace(m.mountPoint))) continue;
        // A later mount on this folder or one above it covers this one, unless it lies inside that one.
        bool hidden = false;
        // Looks at all later entries, filtered types included, since those cover folders too. With
        // /mnt/a as mount 30 and a later /mnt as 31, mount 30 is hidden unless its parent links
        // lead to 31.
        for (std::size_t j = i + 1; j < entries.size() && !hidden; ++j)
            hidden = within(m.mountPoint, entries[j].mountPoint) && !descendsFrom(entries, i, entries[j].id);
        if (!hidden) kept.push_back(i);
    }
    std::vector<Mount> out;
    for (std::size_t i : kept) {
        const Mount& m = entries[i];
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](std::size_t j) {
            const Mount& n = entries[j];
            if (j == i || n.major != m.major || n.minor != m.minor || !within(m.root, n.root)) return false;
            // Of two different roots the one holding the other wins, wherever it stands: "/" beats
            // "/home/a". Of equal roots the earlier entry wins, so the two do not remove each
            // other.
            return n.root != m.root || j < i;
        });
        if (!duplicate) out.push_back(m);
    }
    return out;
}

// For "/home/a/x" both "/" and "/home" match, and the longer "/home" is chosen. On equal lengths
// the earlier index stays.
std::optional<std::size_t> holding(const std::vector<std::string>& mountPoints, std::string_view path) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < mountPoints.size(); ++i)
        if (within(path, mountPoints[i]) && (!best || mountPoints[i].size() > mountPoints[*best].size()))
            best = i;
    return best;
}

std::vector<Volume> read(const std::string& mountInfo, const std::string& byLabel) {
    std::ifstream in(mountInfo, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    // Copied as a stream up to its end, because files under /proc report a size of 0.
    text << in.rdbuf();
    const auto table = text.str();
    const auto names = labels(byLabel);
    std::vector<Volume> out;
    for (const Mount& m : scannable(parse(table))) {
        if (!enterable(m.mountPoint)) continue;
        const auto space = DiskSpace::of(m.mountPoint);
        if (!space) continue;
        Volume v{m.mountPoint, {}, *space};
        // Sources such as "tmpfs" or "server:/export" name no local device and get no label. The
        // others are resolved first, because the map's keys are real paths.
        if (m.source.starts_with('/'))
            if (auto found = names.find(realPath(m.source)); found != names.end()) v.label = found->second;
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace tokiro::Mounts
