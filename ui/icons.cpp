/*
 * Answers image requests for icons: loads the named SVG from the resources, writes the requested
 * colour into its text and renders it on a transparent image of the requested size.
 */
#include "ui/icons.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace tokiro::ui {

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString name = id.section('/', 0, 0);
    QColor color(id.section('/', 1));
    if (!color.isValid()) color = Qt::black;
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    if (size) *size = target;

    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFile file(QStringLiteral(":/Tokiro/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return image; // an unknown name draws nothing
    QByteArray svg = file.readAll();
    // The SVG text gets only the RGB part; alpha becomes the painter's opacity. For #80ff0000 the
    // text receives #ff0000 and the opacity is 128/255, about 0.5.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
    return image;
}

} // namespace tokiro::ui
