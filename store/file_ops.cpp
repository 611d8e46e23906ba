/*
 * Thin wrappers over POSIX file calls that return 0 on success and the errno value on failure, so
 * callers never read errno themselves.
 */
#include "store/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro {

int FileOps::makeDirectory(const std::string& path, mode_t mode) const {
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

// mkostemp writes the chosen name into pathTemplate, which must end in XXXXXX; on success the
// caller owns fd.
int FileOps::createTemporary(std::string& pathTemplate, int& fd) const {
    fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
    return fd >= 0 ? 0 : errno;
}

// One call may take fewer bytes than asked: if 6 of 10 are written, the next round offers the last
// 4. After an error, earlier bytes stay in the file.
int FileOps::write(int fd, const char* data, std::size_t size) const {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int FileOps::sync(int fd) const {
    return ::fsync(fd) == 0 ? 0 : errno;
}

int FileOps::close(int fd) const {
    return ::close(fd) == 0 ? 0 : errno;
}

int FileOps::renameNoReplace(const std::string& from, const std::string& to) const {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the file system or kernel lacks the no-replace flag, so the fallbacks are
    // tried; any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A hard link never replaces; file systems without links get a checked rename.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st;
    // lstat does not follow links, so even a dangling symlink at the destination counts as taken.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return rename(from, to);
}

int FileOps::rename(const std::string& from, const std::string& to) const {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileOps::remove(const std::string& path) const {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int FileOps::setMode(const std::string& path, mode_t mode) const {
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

int FileOps::syncDirectory(const std::string& path) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The result is saved before closing, since close may overwrite errno.
    int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

} // namespace tokiro
