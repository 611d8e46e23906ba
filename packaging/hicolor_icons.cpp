#include "icon/app_icon.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// hicolor_icons FOLDER SIZE... draws the icon afresh at each size into the icon theme's layout,
// FOLDER/NxN/apps/tokiro.png, and for the size "scalable" FOLDER/scalable/apps/tokiro.svg. The
// theme wants sizes the icon set of --make-icon lacks (48), and a size that cannot be written
// stops the build rather than leaving a hole in the package.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "scalable") {
            const auto folder = std::filesystem::path(argv[1]) / "scalable" / "apps";
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            const auto path = folder / "tokiro.svg";
            const std::string text = tokiro::AppIcon::svg();
            std::FILE* file = std::fopen(path.c_str(), "wb");
            const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
            if (!file || std::fclose(file) != 0 || !written) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
                return 1;
            }
            continue;
        }
        char* end = nullptr;
        const long pixels = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || pixels <= 0 || pixels > 4096) {
            std::fprintf(stderr, "%s: not a size in pixels: %s\n", argv[0], argv[i]);
            return 2;
        }
        const std::string side = std::to_string(pixels);
        const auto folder = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const auto path = folder / "tokiro.png";
        const QImage image = tokiro::AppIcon::image(static_cast<int>(pixels));
        if (image.isNull() || !image.save(QString::fromStdString(path.string()), "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s%s%s\n", argv[0], path.c_str(), error ? ": " : "",
                         error ? error.message().c_str() : "");
            return 1;
        }
    }
    return 0;
}
