#pragma once

#include <QImage>
#include <string>

namespace tokiro::AppIcon {

// The application icon drawn afresh for a bitmap of `pixels` × `pixels` (never scaled from
// another size), ARGB32 premultiplied; transparent outside the rounded square. A null image
// when `pixels` is not positive or the bitmap cannot be allocated.
QImage image(int pixels);

// The same shapes as scalable SVG text on a side of 512 units, for the icon theme's scalable size.
std::string svg();

// Writes the ten icon-set PNG files (icon_16x16.png … icon_512x512@2x.png) into `folder`,
// creating it and its parents when missing and replacing files of the same names. Reports
// nothing: a file that cannot be written is simply missing. Needs no display and no
// application object.
void write(const std::string& folder);

} // namespace tokiro::AppIcon
