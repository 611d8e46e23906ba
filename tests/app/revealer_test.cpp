// Runs under dbus-run-session: a private session bus on which a fake file manager can appear.
#include "app/revealer.h"
#include "support/fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tokiro;
using namespace tokiro::test;

namespace {

// Polls every 20 ms for up to 10 s until ownership of the bus name equals wanted. Passing true
// waits for the fake to appear, passing false waits for one from an earlier test to go. False
// comes back only after the full wait.
bool nameOwned(bool wanted) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.FileManager1")) == wanted)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string lines(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Encoding works on bytes, not characters: the space becomes %20, the first kanji becomes its
// three UTF-8 bytes %E5%86%99, and the lone byte 0xff, which is no valid UTF-8, still becomes %FF.
TEST(FileUri, PercentEncodesBytesButKeepsSlashes) {
    struct Case {
        std::string path;
        QString uri;
    } cases[] = {
        {"/home/me/a.txt", "file:///home/me/a.txt"},
        {"/home/me/a b#c?.txt", "file:///home/me/a%20b%23c%3F.txt"},
        {"/home/me/写真", "file:///home/me/%E5%86%99%E7%9C%9F"},
        {"/home/me/bad\xff", "file:///home/me/bad%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
}

TEST(FileManagerRevealer, AsksTheFileManagerToShowTheItem) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    TempDir dir;
    const std::string log = dir / "shown";
    QProcess fake;
    fake.start(QStringLiteral(TOKIRO_PYTHON),
               {QString::fromUtf8(TOKIRO_FAKE_FILE_MANAGER), QString::fromStdString(log)});
    ASSERT_TRUE(fake.waitForStarted());
    if (!nameOwned(true)) {
        // The process has to be stopped and reaped first, so that its error output is complete
        // when FAIL prints it.
        fake.kill();
        fake.waitForFinished();
        FAIL() << "the fake file manager did not start: " << fake.readAllStandardError().toStdString();
    }

    bool fellBack = false;
    // The assignment is also the return value, so the fallback would report success. A true result
    // from reveal therefore does not tell which way was taken, and fellBack has to be checked as
    // well.
    FileManagerRevealer revealer([&](const QString&) { return fellBack = true; });
    EXPECT_TRUE(revealer.reveal("/home/me/a b/bad\xff.bin"));
    EXPECT_FALSE(fellBack);
    EXPECT_EQ(lines(log), "file:///home/me/a%20b/bad%FF.bin\n");

    writeFile(log + ".stop", 1);
    EXPECT_TRUE(fake.waitForFinished(5000));
}

TEST(FileManagerRevealer, OpensTheParentFolderWhenNoFileManagerAnswers) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    // The fake of an earlier test may still own the name. The fallback is only reached once that
    // name is gone from the bus.
    ASSERT_TRUE(nameOwned(false));
    struct Case {
        std::string path;
        QString folder;
    } cases[] = {
        {"/home/me/docs/report.pdf", "file:///home/me/docs"},
        {"/top", "file:///"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a fallback that is not called leaves it empty and fails the
        // comparison.
        QString opened;
        FileManagerRevealer revealer([&](const QString& uri) {
            opened = uri;
            return true;
        });
        EXPECT_TRUE(revealer.reveal(c.path));
        EXPECT_EQ(opened, c.folder) << c.path;
    }
}

TEST(FileManagerRevealer, RefusesAPathWithANul) {
    // Read up to the NUL, the path names the folder itself; neither the file manager nor the
    // fallback is asked.
    bool fellBack = false;
    FileManagerRevealer revealer([&](const QString&) { return fellBack = true; });
    // The NUL is appended as a single char because a string literal containing it would be cut off
    // there.
    EXPECT_FALSE(revealer.reveal(std::string("/home/me/Documents") + '\0' + "/x"));
    EXPECT_FALSE(fellBack);
}
