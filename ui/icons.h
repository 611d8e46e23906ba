#pragma once

#include <QQuickImageProvider>

namespace tokiro::ui {

// Our monochrome symbols, tinted like text: "image://icon/<name>/<#aarrggbb>". The SVGs draw
// in currentColor, which is replaced by the requested colour before rendering at the
// requested pixel size (so they stay crisp at any scale).
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tokiro::ui
