// The volumes on the start screen against what df and the kernel's mount table say, with a disk
// that comes and goes while the window is open: a tmpfs mounted for the test, so it needs root.
#include "app/rig.h"
#include "scan/mounts.h"
#include "scene.h"
#include "ui/shell.h"
#include "ui/volume_list.h"
#include "words/format.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

using namespace tokiro;
using test::waitFor;

namespace {

// As root, this process gets a mount table of its own before any thread starts, so that the disk
// it mounts leaves with it however it ends, and the mounts of work running beside it stay out.
// Threads started later share it; elsewhere the table stays the machine's.
[[maybe_unused]] const bool ownMounts = [] {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

struct Df {
    std::int64_t used = 0;
    std::int64_t avail = 0;
};

// df's own figures of each mount point given that df can read, in bytes.
std::map<std::string, Df> dfOf(const std::vector<std::string>& points) {
    std::map<std::string, Df> figures;
    for (const auto& p : points) {
        int status = 0;
        std::istringstream out(test::run("df -B1 --output=used,avail " + test::shellQuoted(p), &status));
        std::string header;
        Df d;
        if (status == 0 && std::getline(out, header) && out >> d.used >> d.avail) figures[p] = d;
    }
    return figures;
}

// The mount points of /proc/self/mountinfo, read here by hand.
std::vector<std::string> tablePoints() {
    std::ifstream in("/proc/self/mountinfo");
    std::vector<std::string> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        points.push_back(Mounts::unescapeOctal(point));
    }
    return points;
}

// A tmpfs on `path` for as long as it lives.
struct Tmpfs {
    std::string path;
    int error = 0;
    explicit Tmpfs(std::string where)
        : path(std::move(where)) {
        std::filesystem::create_directories(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=16m") != 0) error = errno;
    }
    void unmount() {
        if (error == 0 && ::umount2(path.c_str(), MNT_DETACH) == 0) error = -1;
    }
    ~Tmpfs() { unmount(); }
};

// A path as the mount table writes it.
std::string escaped(const std::string& path) {
    std::string out;
    for (char c : path)
        out += c == ' ' ? std::string("\\040") : std::string(1, c);
    return out;
}

QList<QQuickItem*> rowsOf(QQuickWindow* window) {
    return test::itemsNamed(window->contentItem(), QStringLiteral("volumeRow"));
}

QQuickItem* rowLabelled(QQuickWindow* window, const QString& label) {
    for (QQuickItem* row : rowsOf(window))
        if (row->property("label").toString() == label) return row;
    return nullptr;
}

QString textIn(QQuickItem* row, const char* name) {
    QQuickItem* item = test::itemNamed(row, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}

QPoint centerOf(QQuickItem* item) {
    test::waitStill(item);
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

TEST(Volumes, RowsMatchDfAndFollowADiskMountedWhileTheWindowIsOpen) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting the test's disk needs root";
    const std::string point = test::home() + "/usb stick";
    Tmpfs probe(point);
    if (probe.error != 0) GTEST_SKIP() << "mount is not permitted here: " << std::strerror(probe.error);
    probe.unmount();

    test::Rig rig;
    rig.m().init(false);
    QQmlApplicationEngine engine;
    QQuickWindow* window = ui::loadMainWindow(engine, rig.m());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* list = window->findChild<ui::VolumeList*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->count() > 0 && rowsOf(window).size() == list->count(); }));

    // Every row is a mount point of the table with df's figures, none is one of the system's, and
    // "/" is there. Other work on this machine mounts and writes meanwhile: what it changes
    // between the window's read and this one's is read again, until the two agree.
    auto disagreement = [&]() -> std::string {
        const auto table = tablePoints();
        for (const auto& row : list->rows()) {
            const std::string& p = row.volume.mountPoint;
            if (std::find(table.begin(), table.end(), p) == table.end()) return p + " is no mount point";
            for (const char* system : {"/proc", "/sys", "/dev", "/run/"})
                if (p.starts_with(system)) return p + " is the system's";
            const auto d = dfOf({p});
            if (!d.contains(p)) return "df does not know " + p;
            // The root volume changes while other work writes to it.
            const auto slack = std::max<std::int64_t>(64 << 20, (d.at(p).used + d.at(p).avail) / 100);
            if (std::abs(row.volume.space.free - d.at(p).avail) > slack ||
                std::abs(row.volume.space.total - (d.at(p).used + d.at(p).avail)) > slack)
                return p + ": " + std::to_string(row.volume.space.free) + " free of " +
                       std::to_string(row.volume.space.total) + ", df " + std::to_string(d.at(p).avail) +
                       " of " + std::to_string(d.at(p).used + d.at(p).avail);
        }
        return {};
    };
    std::string last;
    for (int tries = 0; tries < 5 && !(last = disagreement()).empty(); ++tries) {
        list->refresh();
        test::settle(rig.m());
    }
    EXPECT_EQ(last, "");
    std::vector<std::string> points;
    for (const auto& row : list->rows())
        points.push_back(row.volume.mountPoint);
    const auto rootRow = std::find(points.begin(), points.end(), "/");
    ASSERT_NE(rootRow, points.end());
    // The root's row walks the whole disk: the same place as the button, under its name.
    list->scan(static_cast<int>(rootRow - points.begin()));
    EXPECT_EQ(rig.m().target(), Target::wholeDisk());
    rig.m().stop();
    test::settle(rig.m());

    // A disk comes: its row appears with df's figures, put as the header puts them.
    const QString label = QString::fromStdString(point);
    ASSERT_EQ(rowLabelled(window, label), nullptr);
    Tmpfs usb(point);
    ASSERT_EQ(usb.error, 0);
    test::writeFile(point + "/movie.mkv", 3'000'000);
    test::writeFile(point + "/notes.txt", 2'000);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = rowLabelled(window, label)) != nullptr; }))
        << "the mount table's change did not reach the list";
    list->refresh();
    const Df d = dfOf({point}).at(point);
    const QString expected = QStringLiteral("空き ") + QString::fromStdString(format(d.avail)) +
                             QStringLiteral(" / ") + QString::fromStdString(format(d.used + d.avail));
    ASSERT_TRUE(waitFor([&] { return textIn(rowLabelled(window, label), "volumeSpace") == expected; }))
        << textIn(rowLabelled(window, label), "volumeSpace").toStdString() << " vs "
        << expected.toStdString();
    row = rowLabelled(window, label);
    EXPECT_FALSE(test::itemNamed(row, QStringLiteral("volumeRecord"))->isVisible()) << "no record yet";

    // A click scans it as a folder, and its row then offers that record.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centerOf(test::itemNamed(row, "volumeLabel")));
    ASSERT_TRUE(waitFor([&] { return !rig.m().scanning() && rig.m().current().has_value(); }))
        << rig.m().message().toStdString();
    EXPECT_EQ(rig.m().target(), Target::folder(point));
    EXPECT_EQ(rig.m().root().size(), rig.m().result()->root->size);
    EXPECT_GE(rig.m().result()->root->size, 3'000'000);
    const HistoryEntry record = *rig.m().current();
    rig.m().leaveResults();
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* r = rowLabelled(window, label);
        return r && test::itemNamed(r, QStringLiteral("volumeRecord"))->isVisible();
    }));
    row = rowLabelled(window, label);
    QQuickItem* button = test::itemNamed(row, QStringLiteral("volumeRecord"));
    EXPECT_EQ(button->property("text").toString(),
              Model::when(record.date) + QStringLiteral(" の記録を開く"));

    // Its record reopens from the row, without a walk.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centerOf(button));
    ASSERT_TRUE(waitFor([&] { return rig.m().hasResult() && rig.m().current() == record; }));
    EXPECT_FALSE(rig.m().scanning());
    rig.m().leaveResults();

    // By keys: Tab to the list, down to the disk's row, Enter scans it rather than the whole disk.
    ASSERT_TRUE(waitFor([&] { return rowLabelled(window, label) != nullptr; }));
    auto* view = test::itemNamed(window->contentItem(), QStringLiteral("volumeList"));
    ASSERT_NE(view, nullptr);
    view->forceActiveFocus(Qt::TabFocusReason);
    const int at = static_cast<int>(rowsOf(window).indexOf(rowLabelled(window, label)));
    for (int i = 0; i < 20 && view->property("currentIndex").toInt() != at; ++i)
        QTest::keyClick(window, view->property("currentIndex").toInt() < at ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(view->property("currentIndex").toInt(), at);
    EXPECT_TRUE(rowLabelled(window, label)->hasActiveFocus());
    {
        // Another disk comes and goes meanwhile: the row under the keys stays theirs, the same
        // object, so that a screen reader keeps its place.
        const QPointer<QQuickItem> focused = rowLabelled(window, label);
        Tmpfs other(test::home() + "/a");
        ASSERT_EQ(other.error, 0);
        ASSERT_TRUE(
            waitFor([&] { return rowLabelled(window, QString::fromStdString(other.path)) != nullptr; }));
        other.unmount();
        ASSERT_TRUE(
            waitFor([&] { return rowLabelled(window, QString::fromStdString(other.path)) == nullptr; }));
        ASSERT_TRUE(focused) << "the row was made anew";
        EXPECT_EQ(rowLabelled(window, label), focused.data());
        EXPECT_TRUE(focused->hasActiveFocus());
    }
    // Its record's button is the next Tab stop while the row has the focus, and Shift+Tab goes back.
    QQuickItem* recordButton = test::itemNamed(rowLabelled(window, label), QStringLiteral("volumeRecord"));
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(recordButton->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Backtab);
    ASSERT_TRUE(rowLabelled(window, label)->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !rig.m().scanning() && rig.m().hasResult(); }));
    EXPECT_EQ(rig.m().target(), Target::folder(point)) << "Return went to the whole disk";
    rig.m().leaveResults();
    test::settle(rig.m());

    // The disk leaves: so does its row, while the window stays open.
    usb.unmount();
    ASSERT_EQ(usb.error, -1);
    EXPECT_TRUE(waitFor([&] { return rowLabelled(window, label) == nullptr; }));
    EXPECT_EQ(rowsOf(window).size(), list->count());
}

TEST(Volumes, EachVolumeShowsItsNewestRecordAndImportsLieOnNone) {
    const std::vector<Volume> volumes{
        {"/", "", {100, 50}}, {"/home", "", {200, 20}}, {"/media/u/USB", "USB", {8, 4}}};
    auto entry = [](const char* kind, const char* path, double date) {
        HistoryEntry e;
        e.kind = kind;
        e.path = path;
        e.date = date;
        e.id = std::string(path) + std::to_string(date);
        return e;
    };
    const std::vector<HistoryEntry> records{
        entry("folder", "/home/u/Music", 30), entry("home", "/home/u", 40),     entry("whole", "/", 10),
        entry("folder", "/media/u/USBX", 50), entry("import", "nas:/home", 99), entry("folder", "/home", 35),
    };
    const auto rows = ui::VolumeList::rowsOf(volumes, records);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_TRUE(rows[0].record);
    EXPECT_EQ(rows[0].record->date, 50) << "/media/u/USBX lies on / , not on the USB disk";
    ASSERT_TRUE(rows[1].record);
    EXPECT_EQ(rows[1].record->date, 40) << "the newest of the home volume's places";
    EXPECT_FALSE(rows[2].record) << "an import names no place here";
}

TEST(Volumes, AVolumeReadsItsFreeSpaceAsTheHeaderDoes) {
    const DiskSpace space{1'500'000'000'000, 12'345'678'901};
    EXPECT_EQ(ui::VolumeList::spaceText(space), QStringLiteral("空き 12.35 GB / 1.5 TB"));
}

TEST(Volumes, ARowNamesItsDiskByLabelAndOffersItsRecord) {
    // A table of two folders of this machine, one with a label, read without mounting anything.
    test::TempDir dir;
    const std::string usb = dir / "usb", plain = test::makePlace("plain disk");
    test::makeDir(usb);
    test::makeDir(dir / "by-label");
    std::ofstream(dir / "sdb1") << "";
    test::makeSymlink("../sdb1", dir / "by-label/写真\\x20USB");
    std::ofstream(dir / "mountinfo") << "1 0 8:17 / " + usb + " rw - vfat " + (dir / "sdb1") + " rw\n" +
                                            "2 0 8:18 / " + escaped(plain) + " rw - ext4 /dev/x rw\n";
    test::Rig rig;
    rig.m().init(false);
    ui::VolumeList list(dir / "mountinfo", dir / "by-label");
    list.setModel(&rig.m());
    ASSERT_TRUE(waitFor([&] { return list.count() == 2; }));
    auto role = [&](int row, int role) { return list.data(list.index(row), role); };

    EXPECT_EQ(role(0, ui::VolumeList::labelRole).toString(), QStringLiteral("写真 USB"));
    EXPECT_EQ(role(0, ui::VolumeList::mountPointRole).toString(), QString::fromStdString(usb));
    EXPECT_EQ(role(1, ui::VolumeList::labelRole).toString(), QString::fromStdString(plain))
        << "no label: the mount point stands for it";
    EXPECT_EQ(role(1, ui::VolumeList::mountPointRole).toString(), QString()) << "not twice";
    EXPECT_FALSE(role(1, ui::VolumeList::hasRecordRole).toBool());
    EXPECT_EQ(role(1, ui::VolumeList::descriptionRole).toString(),
              role(1, ui::VolumeList::spaceTextRole).toString());

    // Its row scans it; then it has a record, which the row names and opens.
    list.scan(1);
    EXPECT_EQ(rig.m().target(), Target::folder(plain));
    ASSERT_TRUE(waitFor([&] { return !rig.m().scanning() && rig.m().current(); }));
    const HistoryEntry record = *rig.m().current();
    ASSERT_TRUE(waitFor([&] { return role(1, ui::VolumeList::hasRecordRole).toBool(); }));
    const QString when = Model::when(record.date);
    EXPECT_EQ(role(1, ui::VolumeList::recordLabelRole).toString(), when + QStringLiteral(" の記録を開く"));
    EXPECT_EQ(role(1, ui::VolumeList::descriptionRole).toString(),
              role(1, ui::VolumeList::spaceTextRole).toString() + QStringLiteral("、") + when +
                  QStringLiteral(" の記録"));
    EXPECT_EQ(role(1, ui::VolumeList::recordTipRole).toString(), Model::recordText(record));
    EXPECT_FALSE(role(0, ui::VolumeList::hasRecordRole).toBool())
        << "the record's place is on the other disk";
    rig.m().leaveResults();
    list.openRecord(1);
    ASSERT_TRUE(waitFor([&] { return rig.m().hasResult() && rig.m().current() == record; }));
    list.openRecord(0); // none: nothing happens
    list.scan(7);       // out of range: nothing happens
    EXPECT_EQ(rig.m().current(), record);
    EXPECT_FALSE(rig.m().scanning());
}
