#pragma once

#include "chart/color.h"
#include "tree/category.h"
#include "tree/node.h"
#include "tree/summary.h"
#include "tree/target.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tokiro::Charts {

// One slice of the category charts: a category, the used space the scan does not explain
// ("rest"), or the doughnut's merged small slices ("tiny").
struct Segment {
    std::string id;
    std::string title;
    std::int64_t bytes = 0;
    Sunburst::Rgb color = Sunburst::grey;
    bool textColored = false; // drawn in the primary text colour instead of `color`
    std::optional<Category> category;
    double alpha = 1;

    friend bool operator==(const Segment&, const Segment&) = default;
};

// The header's and the category tab's segments: categories with bytes, largest first (equal
// totals in declared order), rainbow colours by rank among the colour-bearing ones, grey at
// half opacity for the others, then the unexplained used space. No summary (or a scan under
// way) gives only the used space, titled "使用中".
std::vector<Segment> segments(const Summary* summary, bool scanning, const DiskSpace& space,
                              Target::Kind kind, bool dark);

// What the category tab's doughnut and rows are shares of: the volume, or the place scanned.
enum class Basis { disk, place };
struct Based {
    std::vector<Segment> segments; // what the doughnut is made of
    std::int64_t whole = 1;        // what a row's share is of (at least 1)
    std::int64_t barWhole = 1;     // what a full row bar stands for (at least 1)
};
// On the disk the segments stay as they are: shares of `diskTotal`, bars against the largest
// category. On the place the unexplained rest goes, and shares and bars are of the categories'
// sum, so the doughnut's small-slice rule is applied to the place alone.
Based based(const std::vector<Segment>& segments, Basis basis, std::int64_t diskTotal);

// "<0.1%" below a tenth of a percent, else one decimal: "12.5%".
std::string percentText(std::int64_t bytes, std::int64_t total);

// The free-space figure's colour: under 5 % free red, under 10 % orange, else the text colour.
enum class FreeColor { red, orange, text };
FreeColor freeColor(const DiskSpace& space);

// The stacked bar W points wide: each segment's drawn width, with 2 points after each. No raw
// width exceeds W (a non-finite or negative W draws nothing).
struct BarPiece {
    double raw = 0;   // unrounded width; 0 means the segment does not show
    double width = 0; // drawn width: 0, or at least 2
};
std::vector<BarPiece> barLayout(const std::vector<Segment>& segments, std::int64_t total, double width);
// The segment under x, or nothing (past the end, or over a segment that does not show).
std::optional<std::size_t> barHover(const std::vector<BarPiece>& pieces, double x);
// Where the hover popup is centred: kept 100 points from either end where the bar allows.
double popupCenter(double barWidth, double hoverX);

// The legend: the segments of at least 0.1 % of `total`, and the bytes of the others.
struct LegendItems {
    std::vector<std::size_t> shown;
    std::int64_t tiny = 0;
};
LegendItems legend(const std::vector<Segment>& segments, std::int64_t total);

// The doughnut's slices: segments under 1.5 % of all bytes merge into one grey "tiny" slice
// just before "rest"; angles in degrees from twelve o'clock, clockwise, together exactly 0…360.
// A segment of 0 bytes or less has no slice.
struct Slice {
    Segment segment;
    double a0 = 0;
    double a1 = 0;
};
std::vector<Slice> pieSlices(const std::vector<Segment>& segments);
// The slice under the offset (dx, dy) from the centre within inner…outer radius, or nothing.
std::optional<std::size_t> pieHit(const std::vector<Slice>& slices, double dx, double dy, double inner,
                                  double outer);
// The fill opacity of a slice, with the hovered slice's id (if any) and the selected category.
double pieOpacity(const Slice& slice, const std::optional<std::string>& hovered,
                  std::optional<Category> selected);

} // namespace tokiro::Charts
