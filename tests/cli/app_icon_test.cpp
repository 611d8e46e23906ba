#include "icon/app_icon.h"
#include "support/fixture.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace tokiro;
namespace fs = std::filesystem;

namespace {

// Always without a display, whatever the machine running the tests has.
int makeIcon(const std::string& folder) {
    int status = -1;
    test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                  test::shellQuoted(test::tokiroBinary()) + " --make-icon " + test::shellQuoted(folder) +
                  " 2>&1",
              &status);
    return status;
}

QImage load(const std::string& path) {
    return QImage(QString::fromStdString(path));
}

struct Rgb {
    int r, g, b;
};
const Rgb background{38, 43, 56}; // 0.15, 0.17, 0.22 of 255
const Rgb blue{0, 122, 255}, orange{255, 149, 0}, pink{255, 45, 85};

// Largest channel difference of an opaque pixel from `c`; far off when not opaque.
int distance(QRgb pixel, Rgb c) {
    if (qAlpha(pixel) != 255) return 1000;
    return std::max(
        {std::abs(qRed(pixel) - c.r), std::abs(qGreen(pixel) - c.g), std::abs(qBlue(pixel) - c.b)});
}

std::string describe(QRgb p) {
    return "rgba(" + std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," +
           std::to_string(qBlue(p)) + "," + std::to_string(qAlpha(p)) + ")";
}

const std::vector<std::pair<std::string, int>> iconSet = {
    {"icon_16x16.png", 16},        {"icon_16x16@2x.png", 32},    {"icon_32x32.png", 32},
    {"icon_32x32@2x.png", 64},     {"icon_128x128.png", 128},    {"icon_128x128@2x.png", 256},
    {"icon_256x256.png", 256},     {"icon_256x256@2x.png", 512}, {"icon_512x512.png", 512},
    {"icon_512x512@2x.png", 1024},
};

} // namespace

TEST(MakeIcon, WritesTheTenFilesInOrderAtTheirPixelSizes) {
    test::TempDir dir;
    const std::string out = dir / "new/nested";
    EXPECT_EQ(makeIcon(out), 0);

    std::set<std::string> expected;
    for (const auto& [name, pixels] : iconSet)
        expected.insert(name);
    EXPECT_EQ(test::namesIn(out), expected);

    auto previous = fs::file_time_type::min();
    for (const auto& [name, pixels] : iconSet) {
        const QImage image = load(out + "/" + name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.width(), pixels) << name;
        EXPECT_EQ(image.height(), pixels) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
        const auto written = fs::last_write_time(out + "/" + name);
        EXPECT_GE(written, previous) << name << " was written before the file listed ahead of it";
        previous = written;
    }
}

// File names on Linux are bytes: a folder whose name is not UTF-8 is written to as it is.
TEST(MakeIcon, AFolderNameNeedNotBeUtf8) {
    test::TempDir dir;
    const std::string out = dir / "icons \xff\xfe";
    EXPECT_EQ(makeIcon(out), 0);
    std::set<std::string> expected;
    for (const auto& [name, pixels] : iconSet)
        expected.insert(name);
    EXPECT_EQ(test::namesIn(out), expected);
    EXPECT_EQ(test::namesIn(dir.path()), std::set<std::string>{"icons \xff\xfe"});
}

// Each size is drawn from the proportions, so the same fractions of the side must land on the
// same colours at 16 pixels (where bars are under two pixels high) as at 1024.
TEST(MakeIcon, ShapesSitAtTheirProportionsAtSmallAndLargeSizes) {
    test::TempDir dir;
    ASSERT_EQ(makeIcon(dir.path()), 0);

    struct Size {
        const char* file;
        int s;
        int tolerance; // a bar under two pixels high never covers a whole pixel row
    } sizes[] = {{"icon_16x16.png", 16, 24}, {"icon_512x512@2x.png", 1024, 2}};

    struct Bar {
        const char* name;
        Rgb colour;
        double top, end; // top edge from the top of the image; right end; in fractions of the side
    } bars[] = {{"top", blue, 0.26, 0.77}, {"middle", orange, 0.44, 0.63}, {"bottom", pink, 0.62, 0.47}};
    const double left = 0.23, height = 0.11;

    for (const Size& size : sizes) {
        SCOPED_TRACE(size.file);
        const QImage image = load(dir / size.file);
        ASSERT_EQ(image.width(), size.s);
        const int s = size.s;
        auto at = [&](int x, int y) { return image.pixel(x, y); };

        // A pixel lying wholly outside the square's span, in either direction, is transparent.
        const double low = 0.10 * s, high = 0.90 * s;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const bool outside = x + 1 <= low || x >= high || y + 1 <= low || y >= high;
                if (outside) {
                    ASSERT_EQ(qAlpha(at(x, y)), 0) << x << "," << y;
                }
            }

        // Antialiased: the pixel the square's left edge cuts is as opaque as the part it covers.
        const int edge = static_cast<int>(low);
        const int coverage = static_cast<int>(std::lround((edge + 1 - low) * 255));
        EXPECT_NEAR(qAlpha(at(edge, s / 2)), coverage, 16) << describe(at(edge, s / 2));

        // The square's centre lies on the middle bar; beside the bars and between them is the square.
        // The centre is a pixel corner: the pixel above and left of it is the one on the bar.
        const int c = s / 2 - 1;
        EXPECT_LE(distance(at(c, c), orange), size.tolerance) << describe(at(c, c));
        const int mid = static_cast<int>(0.5 * s), gapRow = static_cast<int>(0.405 * s);
        for (auto [x, y] : {std::pair{static_cast<int>(0.80 * s), mid}, {static_cast<int>(0.30 * s), gapRow}})
            EXPECT_LE(distance(at(x, y), background), 2) << x << "," << y << " " << describe(at(x, y));

        for (const Bar& bar : bars) {
            SCOPED_TRACE(bar.name);
            const int row = static_cast<int>((bar.top + height / 2) * s);
            const int centre = static_cast<int>((left + bar.end) / 2 * s);
            const int firstInside = static_cast<int>(std::ceil(left * s));
            const int lastInside = static_cast<int>(std::floor(bar.end * s)) - 1;
            const int beforeStart = static_cast<int>(std::floor(left * s)) - 1;
            const int afterEnd = static_cast<int>(std::ceil(bar.end * s));
            for (int x : {firstInside, centre, lastInside})
                EXPECT_LE(distance(at(x, row), bar.colour), size.tolerance)
                    << "x " << x << " row " << row << " " << describe(at(x, row));
            for (int x : {beforeStart, afterEnd})
                EXPECT_LE(distance(at(x, row), background), 2)
                    << "x " << x << " row " << row << " " << describe(at(x, row));
        }
    }
}

TEST(MakeIcon, TheSquareHasRoundedCorners) {
    test::TempDir dir;
    ASSERT_EQ(makeIcon(dir.path()), 0);
    const QImage image = load(dir / "icon_512x512@2x.png");
    ASSERT_EQ(image.width(), 1024);
    // The square starts at 102.4 with a radius of 184.32 (arc centre at 286.72): on the diagonal
    // the arc passes 156.4, so pixel 150 lies outside it and pixel 161 inside; the middle of
    // each edge is filled.
    for (int p : {103, 150, 1023 - 103, 1023 - 150})
        EXPECT_EQ(qAlpha(image.pixel(p, p)), 0) << p;
    for (int p : {161, 1023 - 161})
        EXPECT_LE(distance(image.pixel(p, p), background), 2) << p;
    EXPECT_LE(distance(image.pixel(103, 512), background), 2) << describe(image.pixel(103, 512));
    EXPECT_LE(distance(image.pixel(512, 920), background), 2) << describe(image.pixel(512, 920));
}

TEST(MakeIcon, ReusesAFolderAndReplacesFilesWithoutFollowingLinks) {
    test::TempDir dir;
    const std::string out = dir / "icons";
    test::makeDir(out);
    { std::ofstream(out + "/icon_16x16.png") << "old"; }
    { std::ofstream(out + "/notes.txt") << "keep me"; }
    { std::ofstream(dir / "elsewhere.txt") << "not an icon"; }
    test::makeSymlink(dir / "elsewhere.txt", out + "/icon_32x32.png");

    EXPECT_EQ(makeIcon(out), 0);

    EXPECT_EQ(load(out + "/icon_16x16.png").width(), 16);
    EXPECT_EQ(load(out + "/icon_32x32.png").width(), 32);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out + "/icon_32x32.png")));
    EXPECT_EQ(test::contents(dir / "elsewhere.txt"), "not an icon");
    EXPECT_EQ(test::contents(out + "/notes.txt"), "keep me");
    EXPECT_EQ(test::namesIn(out).size(), iconSet.size() + 1) << "a temporary file was left behind";
}

TEST(MakeIcon, AFolderThatCannotBeMadeOrWrittenEndsWithStatusZeroAndNoFiles) {
    test::TempDir dir;
    { std::ofstream(dir / "file") << "data"; }
    EXPECT_EQ(makeIcon(dir / "file/icons"), 0);
    EXPECT_EQ(test::namesIn(dir.path()), std::set<std::string>{"file"});
    EXPECT_EQ(test::contents(dir / "file"), "data");

    test::makeDir(dir / "locked", 0555);
    const std::string result = test::runUnprivileged([&] {
        const int status = makeIcon(dir / "locked");
        return std::to_string(status) + " " + std::to_string(test::namesIn(dir / "locked").size());
    });
    EXPECT_EQ(result, "0 0");
}

// The temporary beside each icon is a new file: a hard link, or anyone's file, planted under the
// name a writer could guess (the icon's name and our process id) is not written through.
TEST(MakeIcon, NamesPlantedBesideTheIconsAreNotWrittenThrough) {
    test::TempDir dir;
    const std::string out = dir / "icons";
    test::makeDir(out);
    { std::ofstream(dir / "victim") << "keep me"; }
    // The shell plants the names with its own process id, then becomes tokiro under that id.
    const std::string script =
        "ln \"$1/victim\" \"$2/icon_16x16.png.tmp-$$\" && "
        "echo theirs > \"$2/icon_32x32.png.tmp-$$\" && "
        "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$3\" --make-icon \"$2\"";
    int status = -1;
    test::run("sh -c " + test::shellQuoted(script) + " sh " + test::shellQuoted(dir.path()) + " " +
                  test::shellQuoted(out) + " " + test::shellQuoted(test::tokiroBinary()) + " 2>&1",
              &status);
    EXPECT_EQ(status, 0);

    EXPECT_EQ(test::contents(dir / "victim"), "keep me");
    EXPECT_EQ(test::statOf(dir / "victim").st_nlink, 2u) << "the planted link is left as it was";
    std::set<std::string> planted;
    for (const auto& name : test::namesIn(out))
        if (name.find(".tmp-") != std::string::npos) planted.insert(name);
    ASSERT_EQ(planted.size(), 2u);
    for (const auto& name : planted)
        if (name.starts_with("icon_32x32.png")) {
            EXPECT_EQ(test::contents(out + "/" + name), "theirs\n");
        }
    for (const auto& [name, pixels] : iconSet)
        EXPECT_EQ(load(out + "/" + name).width(), pixels) << name;
    EXPECT_EQ(test::namesIn(out).size(), iconSet.size() + planted.size())
        << "a temporary of ours was left behind";
}

// The scalable icon is the bitmap's drawing: rendered at any size it gives the same pixels.
TEST(MakeIcon, TheScalableIconDrawsWhatTheBitmapsShow) {
    QSvgRenderer renderer(QByteArray::fromStdString(AppIcon::svg()));
    ASSERT_TRUE(renderer.isValid());
    for (int side : {48, 256}) {
        const QImage bitmap = AppIcon::image(side);
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        int apart = 0; // pixels that differ by more than rounding at the shapes' edges
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = bitmap.pixel(x, y), b = drawn.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                apart += d > 48;
            }
        EXPECT_LT(apart, side * side / 100) << side;
    }
}
