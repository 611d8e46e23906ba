/*
 * Turns the kind of a target into a path and a title; the whole disk and home are looked up
 * through Paths at each call, while folders and imports use their stored path.
 */
#include "tree/target.h"

#include "tree/paths.h"
#include "words/wording.h"

namespace tokiro {

std::string Target::path() const {
    switch (kind_) {
    case Kind::folder:
    case Kind::imported:
        return folder_;
    case Kind::wholeDisk:
        return Paths::wholeDiskPath();
    case Kind::home:
        return Paths::homeDirectory();
    }
    // Each enumerator returns above; this serves only values outside the enum.
    return folder_;
}

std::string Target::rootTitle() const {
    switch (kind_) {
    case Kind::folder:
        return Paths::lastPathComponent(folder_);
    case Kind::wholeDisk:
        return std::string(Wording::wholeDisk);
    case Kind::home:
        return std::string(Wording::home);
    case Kind::imported:
        return origin_ + "：" + Paths::lastPathComponent(folder_);
    }
    return folder_;
}

} // namespace tokiro
