/*
 * Checks that a choice set through Settings is still there once its file is read again, that
 * damaged files and values of another kind give the caller's fallback, and that a failed write is
 * reported. The path is set through the static useFile and applies to Settings objects that
 * already exist, so the tests share it. Each test therefore ends with useFile({}), or the next one
 * would start on a path inside a deleted temporary folder.
 */
#include "ui/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tokiro::ui;

namespace {

// WriteOnly truncates, so a second call replaces the earlier text. The file is closed when f goes
// out of scope, before the caller can open the path.
QString writeText(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

TEST(Settings, AChoiceIsKeptAcrossStartsAndADamagedFileCountsAsNone) {
    QTemporaryDir dir;
    // filePath only joins names: the folder "deeper" does not exist yet, so the first setValue has
    // to make it.
    const QString path = dir.filePath(QStringLiteral("deeper/settings.json"));
    Settings settings;
    Settings::useFile(path);
    EXPECT_EQ(settings.value("categoryBasis", "disk").toString(), "disk");
    EXPECT_TRUE(settings.setValue("categoryBasis", "place"));
    EXPECT_TRUE(settings.setValue("columns", 2));
    Settings::useFile(path); // as the next start reads it
    EXPECT_EQ(settings.value("categoryBasis", "disk").toString(), "place");
    EXPECT_EQ(settings.value("columns", 0).toInt(), 2);

    struct Case {
        const char* name;
        QByteArray text;
    } damaged[] = {
        {"not JSON", "{\"categoryBasis\": \"pl"},
        {"an array", "[\"place\"]"},
        {"too large", "{\"x\":\"" + QByteArray(100 * 1024, 'a') + "\"}"},
        {"bytes", QByteArray("\xff\xfe\x00\x01", 4)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        Settings::useFile(writeText(dir, c.text));
        EXPECT_EQ(settings.value("categoryBasis", "disk").toString(), "disk");
        // The next choice replaces the damage.
        EXPECT_TRUE(settings.setValue("categoryBasis", "place"));
        Settings::useFile(dir.filePath(QStringLiteral("settings.json")));
        EXPECT_EQ(settings.value("categoryBasis", "disk").toString(), "place");
    }
    Settings::useFile({});
}

TEST(Settings, AValueOfAnotherKindIsTheFallback) {
    QTemporaryDir dir;
    Settings settings;
    Settings::useFile(writeText(dir, R"({"a": 3, "b": "x", "c": true, "d": null})"));
    EXPECT_EQ(settings.value("a", "disk").toString(), "disk");
    EXPECT_EQ(settings.value("b", 7).toInt(), 7);
    // A plain QVariant conversion would turn true into 1.0; getting 1.5 shows that the fallback's
    // type decides.
    EXPECT_EQ(settings.value("c", 1.5).toDouble(), 1.5);
    EXPECT_EQ(settings.value("d", "disk").toString(), "disk");
    EXPECT_EQ(settings.value("c", false).toBool(), true);
    EXPECT_EQ(settings.value("a", 0).toInt(), 3);
    Settings::useFile({});
}

TEST(Settings, WithoutAFileChoicesLastInMemoryAndAFailedWriteSaysSo) {
    Settings settings;
    Settings::useFile({});
    EXPECT_TRUE(settings.setValue("k", "v"));
    EXPECT_EQ(settings.value("k", "").toString(), "v");
    // A folder that cannot be made (a file stands in its place).
    QTemporaryDir dir;
    const QString blocker = writeText(dir, "{}");
    Settings::useFile(blocker + QStringLiteral("/settings.json"));
    EXPECT_FALSE(settings.setValue("k", "w"));
    Settings::useFile({});
}

} // namespace
