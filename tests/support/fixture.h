#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>

namespace tokiro::test {

// A temporary folder removed with everything in it when the object goes.
// It is world-readable so that a child process that dropped its privileges can walk it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

void makeDir(const std::string& path, mode_t mode = 0755);
// Writes `bytes` bytes of real data (not a hole), so the file's allocation covers them.
void writeFile(const std::string& path, std::int64_t bytes);
void makeSymlink(const std::string& target, const std::string& link);
void makeHardLink(const std::string& existing, const std::string& link);

struct stat statOf(const std::string& path);
// st_blocks × 512 of the entry itself (links not followed).
std::int64_t allocated(const std::string& path);

bool isRoot();

// Sets the process's time zone (the TZ variable) while it lives, and puts the one before back.
class TimeZone {
public:
    explicit TimeZone(const char* zone);
    ~TimeZone();
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

// Runs `body` in a forked child — without root's privileges when the test runs as root, so
// permission bits are really enforced — and returns what it returned. Empty on a child crash.
// In the child, tokiroBinary() names a binary that user can run: a copy when the built one lies
// where it cannot reach (a clone in /root).
std::string runUnprivileged(const std::function<std::string()>& body);

// `s` as one word for the shell, whatever it holds.
std::string shellQuoted(const std::string& s);

// A fresh home folder with ~/.local/share, set as $HOME and $XDG_DATA_HOME for this process
// (before GIO or Qt read and cache them). The caller removes it.
std::string makePrivateHome(const std::string& prefix);

// Runs a command line and returns its standard output; `status` gets the exit status.
std::string run(const std::string& command, int* status = nullptr);

// The entry names of a folder ("." and ".." left out); none when it cannot be listed.
std::set<std::string> namesIn(const std::string& folder);
// A file's bytes; empty when it cannot be read.
std::string contents(const std::string& path);
// Whether anything, a dangling link too, stands at `path`.
bool exists(const std::string& path);
// Sets the modification (and access) time of `path` to `seconds` since 1970.
void setModified(const std::string& path, long seconds);

// Removes `name` in the folder `dir` with everything below it, by descriptors: no path reaches
// the bottom of a chain deeper than PATH_MAX.
void removeAt(int dir, const char* name);

// The built tokiro executable (from the environment CTest sets).
std::string tokiroBinary();

} // namespace tokiro::test
