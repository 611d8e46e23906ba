/*
 * Checks how the text of a Linux mount table becomes the list of volumes offered for scanning.
 * Mounts::parse turns lines into Mount records, Mounts::scannable drops those that hold no user
 * files, repeat a listed file system or are covered, and Mounts::read does this from a file and
 * adds labels and disk figures. Most tests feed in table text and need no real mounts. The last
 * one builds folders, links and a table in a temporary directory and reads them as a whole. The
 * order of the lines matters throughout, as a later mount can hide an earlier one.
 */
#include "scan/mounts.h"
#include "support/fixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tokiro;

namespace {

// Keeps the order of the mounts, so comparing the result checks their sequence as well as the
// selection.
std::vector<std::string> pointsOf(const std::vector<Mount>& mounts) {
    std::vector<std::string> out;
    for (const auto& m : mounts)
        out.push_back(m.mountPoint);
    return out;
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is written out before the next call reads it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// The number of optional fields varies, so type and source can only be found from the lone "-" and
// not by a fixed position. Escapes are a backslash and three octal digits, as in \040 for a space,
// and are decoded in the source as well as in the mount point.
TEST(Mounts, ParsesTheFieldsOfALine) {
    struct Case {
        const char* line;
        const char* root;
        const char* mountPoint;
        const char* type;
        const char* source;
        unsigned major, minor;
        const char* why;
    } cases[] = {
        {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue", "/mnt1", "/mnt2",
         "ext3", "/dev/root", 98, 0, "one optional field"},
        {"29 1 8:17 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw", "/", "/media/u/My Disk", "vfat",
         "/dev/sdb1", 8, 17, "no optional field, a space escaped"},
        {"30 1 8:18 / /a\\134b\\011c\\012d rw shared:4 master:2 propagate_from:1 unbindable - xfs /dev/sdb2 "
         "rw",
         "/", "/a\\b\tc\nd", "xfs", "/dev/sdb2", 8, 18,
         "backslash, tab and line break; several optional fields"},
        {"31 1 0:50 / /x\\04 rw - tmpfs tmpfs rw", "/", "/x\\04", "tmpfs", "tmpfs", 0, 50,
         "an escape cut short stays as it is"},
        {"32 1 259:3 /@home /home rw - btrfs /dev/nvme0n1p3 rw", "/@home", "/home", "btrfs", "/dev/nvme0n1p3",
         259, 3, "a subvolume's root"},
        {"33 1 0:51 / /srv rw - nfs4 server:/export\\040x rw", "/", "/srv", "nfs4", "server:/export x", 0, 51,
         "a network source"},
        {"34 1 0:52 / /y rw -  fuse.sshfs", "/", "/y", "fuse.sshfs", "", 0, 52, "no source at all"},
    };
    for (const auto& c : cases) {
        const auto mounts = Mounts::parse(c.line);
        // Must stop the test on a wrong count, as mounts[0] is read next.
        ASSERT_EQ(mounts.size(), 1u) << c.why;
        const Mount& m = mounts[0];
        EXPECT_EQ(m.root, c.root) << c.why;
        EXPECT_EQ(m.mountPoint, c.mountPoint) << c.why;
        EXPECT_EQ(m.type, c.type) << c.why;
        EXPECT_EQ(m.source, c.source) << c.why;
        EXPECT_EQ(m.major, c.major) << c.why;
        EXPECT_EQ(m.minor, c.minor) << c.why;
    }
}

// A malformed line gives no Mount at all rather than a half-filled one, and it doesn't end the
// parse.
TEST(Mounts, SkipsLinesThatAreNoMount) {
    const char* lines[] = {
        "",
        "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 ext3 /dev/root rw", // no separator
        "36 35 98:0 /mnt1 /mnt2 rw,noatime -",                          // nothing after it
        "36 35 980 / /mnt2 rw - ext3 /dev/root rw",                     // no major:minor
        "x 35 98:0 / /mnt2 rw - ext3 /dev/root rw",                     // no mount number
        "36 35 98:0 / relative rw - ext3 /dev/root rw",                 // no absolute mount point
        "36 35 98:0 /",
    };
    for (const char* line : lines)
        EXPECT_TRUE(Mounts::parse(line).empty()) << line;
    // The lines around a bad one still count, with or without a final line break.
    EXPECT_EQ(pointsOf(Mounts::parse("1 0 8:1 / / rw - ext4 /dev/sda1 rw\ngarbage\n2 1 8:2 / /home rw - ext4 "
                                     "/dev/sda2 rw")),
              (std::vector<std::string>{"/", "/home"}));
}

// Type alone does not decide: the tmpfs at /home/u/ram stays while those at /run and /dev/shm go.
// A device number with major 0 is no reason to drop a mount either, as the nfs4 line shows.
TEST(Mounts, KeepsTheFileSystemsAUserKeepsFilesOn) {
    // A desktop's table with a USB disk, snaps, containers and the system's own mounts.
    const std::string table = "22 1 0:21 / /proc rw - proc proc rw\n"
                              "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
                              "24 1 0:5 / /dev rw - devtmpfs udev rw\n"
                              "25 24 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
                              "26 1 0:24 / /run rw - tmpfs tmpfs rw\n"
                              "27 23 0:25 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                              "1 0 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                              "40 1 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
                              "41 1 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n"
                              "42 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                              "43 1 0:40 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
                              "44 1 0:41 / /mnt/auto rw - autofs systemd-1 rw\n"
                              "45 1 8:17 / /media/u/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                              "46 26 8:33 / /run/media/u/BACKUP rw - ext4 /dev/sdc1 rw\n"
                              "47 26 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                              "48 47 0:46 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                              "49 1 0:47 / /home/u/ram rw - tmpfs tmpfs rw\n"
                              "50 1 259:3 /u/projects /srv/projects rw - ext4 /dev/nvme0n1p3 rw\n"
                              "51 1 259:3 / /mnt/home-again rw - ext4 /dev/nvme0n1p3 rw\n"
                              "52 1 0:33 /@data /data rw - btrfs /dev/sdd1 rw\n"
                              "55 1 0:33 /@ /srv/b rw - btrfs /dev/sdd1 rw\n"
                              "53 1 0:48 / /mnt/nas rw - nfs4 nas:/vol rw\n"
                              "54 1 0:49 / /var/lib/lxcfs rw - fuse.lxcfs lxcfs rw\n";
    // In table order. Device 259:3 appears three times, and only its first mount, /home, is kept.
    // Device 0:33 appears twice with the roots /@data and /@, and both stay.
    const std::vector<std::string> kept{
        "/",           "/boot/efi", "/home",  "/media/u/USB STICK", "/run/media/u/BACKUP",
        "/home/u/ram", "/data",     "/srv/b", "/mnt/nas",
    };
    EXPECT_EQ(pointsOf(Mounts::scannable(Mounts::parse(table))), kept)
        << "left out: kernel interfaces, the system's tmpfs, snaps, layers, automount triggers, a bind of a "
           "folder and a second mount of a listed file system; two subvolumes of one file system are two "
           "volumes";
}

// In a container the root itself is often an overlay. Dropping it by type would leave nothing to
// scan, while the same type elsewhere is still left out.
TEST(Mounts, TheRootFileSystemStaysWhateverItsType) {
    const auto kept = Mounts::scannable(Mounts::parse("1 0 0:30 / / rw - overlay overlay rw\n"
                                                      "2 1 0:31 / /var/lib/x rw - overlay overlay rw\n"));
    EXPECT_EQ(pointsOf(kept), (std::vector<std::string>{"/"}));
}

// Position in the table decides, not the mount number: in the last case mount 3 stands before
// mount 2, so /mnt/a/b lies on top of /mnt/a and both show. With those two lines swapped, as in
// the second case, /mnt/a/b is hidden.
TEST(Mounts, AMountCoveredByALaterOneIsLeftOut) {
    struct Case {
        const char* table;
        std::vector<std::string> kept;
        const char* why;
    } cases[] = {
        {"1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "2 1 0:40 / /mnt/x rw - tmpfs tmpfs rw\n"
         "3 1 0:41 / /mnt/x rw - tmpfs tmpfs rw\n",
         {"/", "/mnt/x"},
         "the same folder twice: only the later shows"},
        {"1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "2 1 0:40 / /mnt/a/b rw - tmpfs tmpfs rw\n"
         "3 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n",
         {"/", "/mnt/a"},
         "a later mount above it covers it"},
        {"1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "3 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
         "2 3 0:40 / /mnt/a/b rw - tmpfs tmpfs rw\n",
         {"/", "/mnt/a", "/mnt/a/b"},
         "a mount on top of another is not covered by it"},
    };
    for (const auto& c : cases) {
        const auto mounts = Mounts::parse(c.table);
        auto kept = pointsOf(Mounts::scannable(mounts));
        EXPECT_EQ(kept, c.kept) << c.why;
        // Two mounts on one folder have the same path, so the path check can't tell which
        // survived. The minor number can: in the first case it must be 41, not 40.
        EXPECT_EQ(Mounts::scannable(mounts).back().minor, Mounts::parse(c.table).back().minor) << c.why;
    }
}

// An escape is a backslash, a small x and exactly two hex digits. In a\x2fb the final b is
// therefore a plain letter, although it would pass as a hex digit. Anything that doesn't fit the
// pattern is kept as written.
TEST(Mounts, UnescapesLabelsAsUdevWritesThem) {
    struct Case {
        const char* name;
        const char* label;
    } cases[] = {
        {"USB\\x20STICK", "USB STICK"}, {"a\\x2fb", "a/b"},       {"\\x5c", "\\"},      {"写真", "写真"},
        {"bad\\x2", "bad\\x2"},         {"bad\\xzz", "bad\\xzz"}, {"x\\X41", "x\\X41"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mounts::unescapeLabel(c.name), c.label) << c.name;
}

// A match must end at a slash or at the end of the path. /home/u/rammed starts with the text
// /home/u/ram, but an m follows, so it falls back to /home.
TEST(Mounts, APathLiesOnTheLongestMountPointHoldingIt) {
    const std::vector<std::string> points{"/", "/home", "/home/u/ram", "/media/u/USB"};
    struct Case {
        const char* path;
        // An index into points. Zero is a valid answer, so "no volume" needs a value of its own.
        std::optional<std::size_t> volume;
    } cases[] = {
        {"/", 0},
        {"/etc/x", 0},
        {"/home", 1},
        {"/home/u", 1},
        {"/home/u/ram", 2},
        {"/home/u/ram/x", 2},
        {"/home/u/rammed", 1},
        {"/media/u/USBX", 0},
        {"relative", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mounts::holding(points, c.path), c.volume) << c.path;
    // Without "/" in the list there is nothing to fall back on, even for an absolute path.
    EXPECT_EQ(Mounts::holding({"/home"}, "/etc"), std::nullopt);
}

TEST(Mounts, ReadsTheVolumesWithTheirLabelsAndFigures) {
    test::TempDir dir;
    const std::string base = dir.path();
    test::makeDir(base + "/usb");
    test::makeDir(base + "/plain");
    test::makeDir(base + "/dev");
    test::makeDir(base + "/by-label");
    // Plain empty files take the place of device nodes, so the test needs no real disk.
    writeText(base + "/dev/sdb1", "");
    writeText(base + "/dev/sdc1", "");
    // The relative target resolves from by-label to base/dev/sdb1, the source named in the table's
    // first line. That is what ties the label to the volume.
    ASSERT_EQ(::symlink("../dev/sdb1", (base + "/by-label/MY\\x20USB").c_str()), 0);
    // No table line names sdc1, so this label must not turn up on a volume.
    ASSERT_EQ(::symlink("../dev/sdc1", (base + "/by-label/OTHER").c_str()), 0);
    writeText(base + "/not-a-folder", "");
    // The device numbers all differ, so no line is dropped as a second mount of a listed file
    // system. Lines three and four can only fail on what their mount point is.
    const std::string table = "1 0 8:1 / " + base + "/usb rw - vfat " + base + "/dev/sdb1 rw\n" +
                              "2 0 8:2 / " + base + "/plain rw - ext4 /dev/none rw\n" + "3 0 8:3 / " + base +
                              "/gone rw - ext4 /dev/none rw\n" + "4 0 8:4 / " + base +
                              "/not-a-folder rw - ext4 /dev/none rw\n";
    writeText(base + "/mountinfo", table);

    const auto volumes = Mounts::read(base + "/mountinfo", base + "/by-label");
    ASSERT_EQ(volumes.size(), 2u) << "a mount point that is gone or no folder cannot be scanned";
    EXPECT_EQ(volumes[0].mountPoint, base + "/usb");
    EXPECT_EQ(volumes[0].label, "MY USB");
    EXPECT_EQ(volumes[1].mountPoint, base + "/plain");
    EXPECT_EQ(volumes[1].label, "") << "no label: the row shows the mount point";
    const auto space = DiskSpace::of(base + "/usb");
    // The optional must hold a value before it is dereferenced below.
    ASSERT_TRUE(space);
    // Only the total is compared, as the free space may change between the two calls.
    EXPECT_EQ(volumes[0].space.total, space->total) << "the same figures as the header's";

    // One this user may not enter is left out rather than offered and refused.
    test::makeDir(base + "/locked", 0700);
    writeText(base + "/mountinfo", table + "5 0 8:5 / " + base + "/locked rw - ext4 /dev/none rw\n");
    // The mount points come back joined into one string, so a single comparison covers both the
    // selection and the order.
    const std::string seen = test::runUnprivileged([&] {
        std::string points;
        for (const auto& v : Mounts::read(base + "/mountinfo", base + "/by-label"))
            points += v.mountPoint + ";";
        return points;
    });
    // Mode 0700 shuts out other users only. An ordinary user running the test owns the folder and
    // can enter it, so the result is checked just for root.
    if (::geteuid() == 0) {
        EXPECT_EQ(seen, base + "/usb;" + base + "/plain;");
    }
    // A table that can't be read gives an empty list, not an error.
    EXPECT_TRUE(Mounts::read(base + "/no-such-table", base + "/by-label").empty());
    // Missing labels cost no volume. This call runs as the folder's owner, so locked counts too:
    // usb, plain and locked make three.
    EXPECT_EQ(Mounts::read(base + "/mountinfo", base + "/no-labels").size(), 3u);
}
