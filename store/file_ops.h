#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace tokiro {

// The writes the store makes, behind one seam so that tests can make any of them fail
// (ENOSPC, EACCES …) on a real folder. Every operation returns 0 or an errno value; the
// defaults are the real system calls. Safe to share between threads.
class FileOps {
public:
    virtual ~FileOps() = default;

    // One folder; EEXIST when something is already there.
    virtual int makeDirectory(const std::string& path, mode_t mode) const;
    // A new file 0600 from a mkstemp template ("…XXXXXX"), which becomes the file's path.
    virtual int createTemporary(std::string& pathTemplate, int& fd) const;
    // All of `size` bytes.
    virtual int write(int fd, const char* data, std::size_t size) const;
    virtual int sync(int fd) const;
    virtual int close(int fd) const;
    // EEXIST when `to` exists: nothing is ever replaced.
    virtual int renameNoReplace(const std::string& from, const std::string& to) const;
    virtual int rename(const std::string& from, const std::string& to) const;
    virtual int remove(const std::string& path) const;
    virtual int setMode(const std::string& path, mode_t mode) const;
    // Makes the folder's entries (a rename) durable.
    virtual int syncDirectory(const std::string& path) const;
};

} // namespace tokiro
