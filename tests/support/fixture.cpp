/*
 * Gives tests real files, folders and links with known sizes and modes, a changed environment, and
 * child processes with fewer rights. The helpers that create things throw with the text of errno
 * on failure, while cleanup passes over errors. To work without root rights, runUnprivileged picks
 * a binary that nobody can run, forks, drops the rights in the child and brings the body's text
 * back through a pipe. The binary is picked before the fork, so a copy belongs to the test process
 * and goes when that ends.
 */
#include "support/fixture.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <stdexcept>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tokiro::test {

namespace {
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Makes every folder writable again so that removal cannot fail on a locked fixture folder.
void unlock(const std::string& root) {
    std::error_code ec;
    ::chmod(root.c_str(), 0755);
    // The walk enters a folder only on increment, after the body has set its mode, so even a
    // folder of mode 0 can be opened by then.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // chmod follows links, so a link to a folder is left out; otherwise the mode of its
        // target, perhaps outside the fixture, would change.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
}

// Drops to nobody/nogroup: no capability to read past permission bits.
bool dropPrivileges() {
    // The user id goes last: once it is no longer 0, the process may not change its groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Rights once dropped cannot be taken back, so a child drops them and answers by its exit code. A
// failed fork counts as no.
bool nobodyCanRun(const std::string& binary) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) ::_exit(dropPrivileges() && ::access(binary.c_str(), X_OK) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the built binary and its window module, laid out as in the build tree, in a private
// folder that anyone may read; removed when the process that made it ends.
class RunnableCopy {
public:
    // A failure returns early with path_ empty; the destructor still removes what was made, as
    // folder_ is already set.
    explicit RunnableCopy(const std::string& binary) {
        std::string pattern = "/tmp/tokiro-binary-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories(folder_ + "/bin", ec);
        fs::create_directories(folder_ + "/lib/tokiro", ec);
        // mkdtemp gives mode 0700 and the other folders depend on the umask, so each level is
        // opened to others here.
        for (const char* dir : {"", "/bin", "/lib", "/lib/tokiro"})
            ::chmod((folder_ + dir).c_str(), 0755);
        const fs::path built(binary);
        const fs::path module = built.parent_path() / "../lib/tokiro/libtokiro_gui.so";
        if (!place(built, folder_ + "/bin/tokiro")) return;
        // A build without the window module is accepted, but one whose module cannot be placed is
        // not.
        if (fs::exists(module, ec) && !place(module, folder_ + "/lib/tokiro/libtokiro_gui.so")) return;
        path_ = folder_ + "/bin/tokiro";
    }
    ~RunnableCopy() {
        std::error_code ec;
        // A forked child inherits this object; the process id keeps it from removing the folder
        // its parent still uses.
        if (!folder_.empty() && ::getpid() == owner_) std::filesystem::remove_all(folder_, ec);
    }
    RunnableCopy(const RunnableCopy&) = delete;
    RunnableCopy& operator=(const RunnableCopy&) = delete;

    // Empty when the copy could not be made.
    const std::string& path() const { return path_; }

private:
    // A hard link where the file system allows one, else a copy; either readable by anyone.
    static bool place(const std::filesystem::path& from, const std::string& to) {
        std::error_code ec;
        if (::link(from.c_str(), to.c_str()) != 0 &&
            !std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec))
            return false;
        // A hard link shares its inode with the built file, so the mode changes for both names.
        return ::chmod(to.c_str(), 0755) == 0;
    }

    pid_t owner_ = ::getpid();
    std::string folder_;
    std::string path_;
};

// The binary a child of runUnprivileged runs: the built one when nobody can reach it (the build
// lies under a private home folder, say), else a copy that it can.
const std::string& binaryForNobody() {
    static const std::string binary = [] {
        const std::string built = tokiroBinary();
        // A name without a slash is looked up in PATH, so there is no file here to test or copy.
        if (built.find('/') == std::string::npos || nobodyCanRun(built)) return built;
        static const RunnableCopy copy(built);
        return copy.path().empty() ? built : copy.path();
    }();
    return binary;
}
} // namespace

TempDir::TempDir() {
    std::string base = "/tmp/tokiro-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with an ending
    // zero.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) fail("mkdtemp");
    path_ = buf.data();
    ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
    unlock(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void makeDir(const std::string& path, mode_t mode) {
    // mkdir takes the umask off the mode; the chmod that follows sets it exactly.
    if (::mkdir(path.c_str(), mode) != 0) fail("mkdir " + path);
    ::chmod(path.c_str(), mode);
}

void writeFile(const std::string& path, std::int64_t bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("open " + path);
    std::array<char, 65536> chunk;
    chunk.fill('x');
    // write may take less than it was given, so only what it reports is subtracted. 100,000 bytes
    // go as 65,536 and 34,464 when each write is complete; 0 leaves an empty file.
    while (bytes > 0) {
        auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(chunk.size())));
        auto written = ::write(fd, chunk.data(), n);
        if (written <= 0) {
            ::close(fd);
            fail("write " + path);
        }
        bytes -= written;
    }
    ::close(fd);
}

void makeSymlink(const std::string& target, const std::string& link) {
    if (::symlink(target.c_str(), link.c_str()) != 0) fail("symlink " + link);
}

void makeHardLink(const std::string& existing, const std::string& link) {
    if (::link(existing.c_str(), link.c_str()) != 0) fail("link " + link);
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail("lstat " + path);
    return st;
}

std::int64_t allocated(const std::string& path) {
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4,096 bytes.
    return static_cast<std::int64_t>(statOf(path).st_blocks) * 512;
}

bool isRoot() {
    return ::geteuid() == 0;
}

std::string runUnprivileged(const std::function<std::string()>& body) {
    // Must stay before the fork: a copy made in the child would have the child as its owner.
    const std::string binary = isRoot() ? binaryForNobody() : tokiroBinary();
    int fds[2];
    if (::pipe(fds) != 0) fail("pipe");
    pid_t pid = ::fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0) {
            if (!dropPrivileges()) ::_exit(3);
            ::setenv("TOKIRO_BINARY", binary.c_str(), 1);
        }
        std::string out = body();
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            auto n = ::write(fds[1], p, left);
            if (n <= 0) ::_exit(4);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is emptied before waitpid, since a child with more output than the pipe holds would
    // otherwise block while the parent waits for it. The end is seen only because the parent has
    // closed its own writing side.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed child gives an empty string even if part of its output arrived, so it looks the
    // same as an empty result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    // A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string makePrivateHome(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) fail("mkdtemp");
    const std::string home = buf.data();
    ::chmod(home.c_str(), 0755);
    // The environment of the whole process changes with this, and the folder stays until the
    // caller removes it.
    std::filesystem::create_directories(home + "/.local/share");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    return home;
}

std::string run(const std::string& command, int* status) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) fail("popen");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int rc = ::pclose(pipe);
    // -1 stands for a shell that did not exit normally, for instance one ended by a signal.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string tokiroBinary() {
    const char* bin = std::getenv("TOKIRO_BINARY");
    return bin ? bin : "tokiro";
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    // A folder that cannot be opened gives an empty set, just as an empty one does.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..") names.insert(n);
        ::closedir(d);
    }
    return names;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void removeAt(int dir, const char* name) {
    // O_NOFOLLOW makes a link fail to open, so the link itself is unlinked and its target stays.
    // Going one name at a time from an open folder also avoids the limit on path length.
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(dir, name, 0);
        return;
    }
    DIR* d = ::fdopendir(fd);
    // Names are gathered first, because removing entries during readdir leaves it open which ones
    // are still returned. The descriptor now belongs to `d` and serves the recursion until
    // closedir.
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.emplace_back(e->d_name);
    for (const auto& entry : entries)
        removeAt(fd, entry.c_str());
    ::closedir(d);
    ::unlinkat(dir, name, AT_REMOVEDIR);
}

TimeZone::TimeZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) {
        // Copied before setenv, which may invalidate the pointer from getenv. had_ tells an unset
        // TZ from an empty one.
        saved_ = tz;
        had_ = true;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
}

TimeZone::~TimeZone() {
    if (had_)
        ::setenv("TZ", saved_.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still exists.
    return ::lstat(path.c_str(), &st) == 0;
}

void setModified(const std::string& path, long seconds) {
    // The first time is the access time and the second the modification time; both are set alike.
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), times);
}

} // namespace tokiro::test
