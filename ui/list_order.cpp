#include "ui/list_order.h"

#include "ui/settings.h"

namespace tokiro::ui::ListOrder {

namespace {

// The names the settings keep, so that a later version that adds a column reads an older file.
constexpr const char* columnNames[columnCount] = {"name", "size", "files", "changed"};
const QString columnKey = QStringLiteral("folderSort");
const QString descendingKey = QStringLiteral("folderSortDescending");

} // namespace

Order remembered() {
    const Settings settings;
    const QString name = settings.value(columnKey, QString()).toString();
    for (int c = 0; c < columnCount; ++c)
        if (name == QLatin1String(columnNames[c]))
            return {c, settings.value(descendingKey, natural(c).descending).toBool()};
    return {};
}

bool remember(Order order) {
    if (order.column < 0 || order.column >= columnCount) return false;
    Settings settings;
    const bool named = settings.setValue(columnKey, QString::fromLatin1(columnNames[order.column]));
    return settings.setValue(descendingKey, order.descending) && named;
}

} // namespace tokiro::ui::ListOrder
