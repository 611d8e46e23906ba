#pragma once

#include "tree/node.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro {

// One line of the kernel's mount table (/proc/self/mountinfo), its paths unescaped.
struct Mount {
    unsigned id = 0;     // the mount's number in the table
    unsigned parent = 0; // the number of the mount it lies on
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted here
    std::string mountPoint; // where it is mounted
    std::string type;       // "ext4", "tmpfs", "fuse.sshfs" ...
    std::string source;     // "/dev/sdb1", "tmpfs", "server:/export" ...

    friend bool operator==(const Mount&, const Mount&) = default;
};

// A file system the user may scan, as the start screen lists it.
struct Volume {
    std::string mountPoint;
    std::string label; // the file system's label, empty when it has none
    DiskSpace space;

    friend bool operator==(const Volume& a, const Volume& b) {
        return a.mountPoint == b.mountPoint && a.label == b.label && a.space.total == b.space.total &&
               a.space.free == b.space.free;
    }
};

namespace Mounts {

// The mount table's lines in their order; a line that is not one (too few fields, no "-"
// separator, a bad device number) is skipped. Paths keep their bytes, with the table's octal
// escapes (\040 for a space, \011, \012, \134) decoded.
std::vector<Mount> parse(std::string_view text);
// "\040" and the other three-digit octal escapes of the mount table decoded; anything else kept.
std::string unescapeOctal(std::string_view field);
// The name of an entry of /dev/disk/by-label as the label it stands for: udev writes a space,
// a slash and other unsafe bytes as "\x20", "\x2f" ...
std::string unescapeLabel(std::string_view name);

// Of a mount table, those that hold files a user keeps, in table order:
// - no kernel interface (proc, sysfs, cgroup ...), automount trigger, image (squashfs: snaps)
//   or overlay layer, unless it is the root file system, which is always kept (a live system or
//   a container runs on an overlay);
// - nothing under /proc, /sys, /dev or /run but /run/media (where some desktops mount USB disks):
//   the tmpfs there are the system's; a tmpfs mounted elsewhere is the user's and is kept;
// - no bind mount of a folder of a file system that is listed from a folder holding it
//   (the same device and a root that holds its root), and no mount hidden by a later one on the
//   same mount point.
std::vector<Mount> scannable(const std::vector<Mount>& mounts);

// Of `mountPoints`, the index of the one holding `path` (the longest that is `path` or a
// folder above it); nothing when none does.
std::optional<std::size_t> holding(const std::vector<std::string>& mountPoints, std::string_view path);

// The volumes of the table at `mountInfo` that this process may scan (it can read and enter the
// mount point), with their figures as the header counts them and their labels from the links in
// `byLabel`. Reads the disk: a hung network file system can hold the caller, so not on a thread
// that draws.
std::vector<Volume> read(const std::string& mountInfo = "/proc/self/mountinfo",
                         const std::string& byLabel = "/dev/disk/by-label");

} // namespace Mounts

} // namespace tokiro
