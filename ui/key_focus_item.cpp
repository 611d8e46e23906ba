/*
 * Records whether focus arrived by Tab, Shift+Tab or a shortcut, and sends assistive technology a
 * focus event for the chosen accessible child when focusedPart changes while the item holds focus.
 */
#include "ui/key_focus_item.h"

#include <QAccessible>
#include <QFocusEvent>

namespace tokiro::ui {

KeyFocusItem::KeyFocusItem(QQuickItem* parent)
    : QQuickItem(parent) {}

void KeyFocusItem::focusInEvent(QFocusEvent* event) {
    QQuickItem::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    setKeyFocus(r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason);
}

void KeyFocusItem::focusOutEvent(QFocusEvent* event) {
    QQuickItem::focusOutEvent(event);
    setKeyFocus(false);
}

void KeyFocusItem::setFocusedPart(int n) {
    if (n == focusedPart_) return;
    focusedPart_ = n;
    emit focusedPartChanged();
    tellFocusedPart();
}

void KeyFocusItem::tellFocusedPart() {
    if (focusedPart_ < 0 || !hasActiveFocus() || !QAccessible::isActive()) return;
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
    // The index counts accessible children of whatever role; one past the end, such as 3 among
    // three children, gives no part and sends no event.
    QAccessibleInterface* part =
        self && focusedPart_ < self->childCount() ? self->child(focusedPart_) : nullptr;
    if (!part) return;
    QAccessibleEvent focus(part, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void KeyFocusItem::setKeyFocus(bool on) {
    if (on == keyFocus_) return;
    keyFocus_ = on;
    emit keyFocusChanged();
}

} // namespace tokiro::ui
