#include "icon/app_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImageWriter>
#include <QPainter>
#include <QRectF>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tokiro::AppIcon {

namespace {

// One rounded rectangle in fractions of the side, with y measured upward from the bottom edge.
struct Shape {
    double x, y, width, height, radius;
    QColor fill;
};

const Shape shapes[] = {
    {0.10, 0.10, 0.80, 0.80, 0.18, QColor::fromRgbF(0.15f, 0.17f, 0.22f, 1.0f)},
    {0.23, 0.63, 0.54, 0.11, 0.035, QColor(0, 122, 255)},
    {0.23, 0.45, 0.40, 0.11, 0.035, QColor(255, 149, 0)},
    {0.23, 0.27, 0.24, 0.11, 0.035, QColor(255, 45, 85)},
};

// Writes the whole of `data` beside its destination first and renames it over, so that a
// reader never sees half an icon and a symbolic link at the destination is replaced, not followed.
// The temporary is a new file of a name nobody could plant beforehand: opening a name that
// already exists would write through whatever link is there.
bool replaceFile(const std::string& path, const QByteArray& data) {
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp makes it 0600; an icon is as readable as any file the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(fd, 0666 & ~mask) == 0;
    const char* p = data.constData();
    qsizetype left = data.size();
    while (written && left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    written = written && left == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

QImage image(int pixels) {
    if (pixels <= 0) return {};
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::transparent);

    QPainter painter(&bitmap);
    if (!painter.isActive()) return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double s = pixels;
    for (const Shape& shape : shapes) {
        // Qt's y axis runs downward: the top edge of a shape is s − (y + height).
        const QRectF rect(shape.x * s, s - (shape.y + shape.height) * s, shape.width * s, shape.height * s);
        painter.setBrush(shape.fill);
        painter.drawRoundedRect(rect, shape.radius * s, shape.radius * s);
    }
    painter.end();
    return bitmap;
}

std::string svg() {
    constexpr double s = 512;
    // Fixed notation with a dot whatever the locale: the numbers are SVG's, not the user's.
    const auto number = [](double v) { return QString::number(v, 'f', 2).toStdString(); };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
                      "viewBox=\"0 0 512 512\">\n";
    for (const Shape& shape : shapes) {
        const double r = shape.radius * s;
        out += "  <rect x=\"" + number(shape.x * s) + "\" y=\"" + number(s - (shape.y + shape.height) * s) +
               "\" width=\"" + number(shape.width * s) + "\" height=\"" + number(shape.height * s) +
               "\" rx=\"" + number(r) + "\" ry=\"" + number(r) + "\" fill=\"" +
               shape.fill.name().toStdString() + "\"/>\n";
    }
    return out + "</svg>\n";
}

void write(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    for (int points : {16, 32, 128, 256, 512}) {
        for (int scale : {1, 2}) {
            const QImage bitmap = image(points * scale);
            if (bitmap.isNull()) continue;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            if (!writer.write(bitmap) || png.isEmpty()) continue;
            const std::string name = "icon_" + std::to_string(points) + "x" + std::to_string(points) +
                                     (scale == 2 ? "@2x" : "") + ".png";
            replaceFile(folder + "/" + name, png);
        }
    }
}

} // namespace tokiro::AppIcon
