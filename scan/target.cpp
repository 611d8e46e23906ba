/*
 * Maps a target's kind to the path to walk and the title of its root. The stored string serves
 * chosen folders; the other paths are asked of Paths at each call.
 */
#include "scan/target.h"

#include "scan/paths.h"

namespace tokiro {

std::string Target::path() const {
    switch (kind_) {
    case Kind::folder:
        return folder_;
    case Kind::wholeDisk:
        return Paths::wholeDiskPath();
    case Kind::home:
        return Paths::homeDirectory();
    }
    // Reached only if kind_ holds no listed enumerator.
    return folder_;
}

std::string Target::rootTitle() const {
    switch (kind_) {
    case Kind::folder:
        return Paths::lastPathComponent(folder_);
#ifdef __APPLE__
    case Kind::wholeDisk:
        return "Mac全体";
#else
    case Kind::wholeDisk:
        return "ディスク全体";
#endif
    case Kind::home:
        return "ホーム";
    }
    return folder_;
}

} // namespace tokiro
