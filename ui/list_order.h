#pragma once

#include <QString>
#include <optional>

// The order of the folder list that the window remembers from one start to the next.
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

// `lists.json` beside the window's own file in `$XDG_CONFIG_HOME/ときろ`.
QString file();
// The remembered order; none when the file is missing or cannot be understood.
std::optional<Order> read(const QString& path);
// Replaces the file whole, so a crash leaves the old one or the new one; false on failure.
bool write(const QString& path, Order order);

} // namespace tokiro::ui::ListOrder
