#pragma once

#include <QString>

// The order of the folder list, which the window remembers from one start to the next in its
// settings (ui/settings.h).
namespace tokiro::ui::ListOrder {

// The columns the folder list sorts by, in the header's order.
enum Column { byName = 0, bySize = 1, byFiles = 2, byChanged = 3 };
inline constexpr int columnCount = 4;

struct Order {
    int column = bySize;
    bool descending = true;
    friend bool operator==(const Order&, const Order&) = default;
};

// The way a column sorts when it is chosen: names from A, the rest from the largest, the most
// or the newest.
inline Order natural(int column) {
    return {column, column != byName};
}

// The order the settings hold; the largest first where they hold none or one not understood.
Order remembered();
// Keeps `order` in the settings; false when it could not be written.
bool remember(Order order);

} // namespace tokiro::ui::ListOrder
