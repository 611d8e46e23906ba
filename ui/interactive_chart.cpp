/*
 * Routes Qt's hover, mouse, key and focus events into the virtual calls a concrete chart
 * overrides, such as hoverAt, leave, clickAt and walk. The base versions of the optional calls do
 * nothing or answer with an empty value, so a chart overrides just what it supports. The index
 * from activePart ties the rest together: walk may move it, activeLabel looks up its name, and
 * focusPart passes it on to a screen reader.
 */
#include "ui/interactive_chart.h"

#include "ui/texts.h"

#include <QAccessible>
#include <QKeyEvent>

namespace tokiro::ui {

InteractiveChart::InteractiveChart(QQuickItem* parent, bool clickable)
    : QQuickPaintedItem(parent) {
    setAcceptHoverEvents(true);
    // Without an accepted button Qt Quick sends the item no presses, so the press and release
    // handlers stay idle.
    if (clickable) setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

void InteractiveChart::clickAt(double, double) {}

bool InteractiveChart::walk(int) {
    return false;
}

QString InteractiveChart::activeLabel() const {
    const int n = activePart();
    const QStringList labels = partLabels();
    return n >= 0 && n < labels.size() ? labels[n] : QString();
}

QPointF InteractiveChart::partPoint(int) const {
    return {-1, -1};
}

QString InteractiveChart::partLabel(const QString& name, double bytes, const QString& share) {
    return Texts::itemLabel(name, bytes, share);
}

void InteractiveChart::hoverMoveEvent(QHoverEvent* event) {
    hoverAt(event->position().x(), event->position().y());
}
void InteractiveChart::hoverEnterEvent(QHoverEvent* event) {
    hoverAt(event->position().x(), event->position().y());
}
void InteractiveChart::hoverLeaveEvent(QHoverEvent*) {
    leave();
}

void InteractiveChart::mousePressEvent(QMouseEvent* event) {
    // Taking the press is what brings the release here.
    event->accept();
}
void InteractiveChart::mouseReleaseEvent(QMouseEvent* event) {
    // The item that took the press gets the release even after the pointer has moved off it, so
    // dragging away cancels the click.
    if (contains(event->position())) clickAt(event->position().x(), event->position().y());
}

void InteractiveChart::keyPressEvent(QKeyEvent* event) {
    // Keypad keys carry KeypadModifier, so they count as plain; with Shift, Ctrl or Alt held the
    // event is ignored and can travel on to the parent item.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        const int before = activePart();
        if (walk(event->key())) {
            // A key may be used without moving the active part; nothing is announced then.
            if (activePart() != before) focusPart();
            return event->accept();
        }
    }
    event->ignore();
}

void InteractiveChart::focusPart() {
    if (!QAccessible::isActive() || !hasActiveFocus()) return;
    const int n = activePart();
    const QString label = activeLabel();
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
    if (n < 0 || label.isEmpty() || !self) return;
    // The stand-ins come in part order; a name that differs means they have not caught up yet.
    QAccessibleInterface* part = nullptr;
    // `seen` counts ListItem children alone: if a child of another role comes before two items, n
    // = 1 picks the third child.
    for (int i = 0, seen = 0; i < self->childCount() && !part; ++i) {
        QAccessibleInterface* child = self->child(i);
        if (!child || child->role() != QAccessible::ListItem) continue;
        if (seen++ == n && child->text(QAccessible::Name) == label) part = child;
    }
    if (!part) return;
    // The chart keeps the keys; the reader follows the part they single out, as in a list.
    QAccessibleEvent focus(part, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void InteractiveChart::setKeyFocus(bool on) {
    if (on == keyFocus_) return;
    keyFocus_ = on;
    emit keyFocusChanged();
}

void InteractiveChart::focusInEvent(QFocusEvent* event) {
    QQuickPaintedItem::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    setKeyFocus(r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason);
}

void InteractiveChart::focusOutEvent(QFocusEvent* event) {
    QQuickPaintedItem::focusOutEvent(event);
    setKeyFocus(false);
    // What the keys singled out goes with the focus, as the pointer's hover goes when it leaves.
    leave();
}

void InteractiveChart::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move without a new size stops here; otherwise resized runs first, so listeners to
    // geometryChanged find the chart already adjusted.
    if (newGeometry.size() == oldGeometry.size()) return;
    resized();
    emit geometryChanged();
}

} // namespace tokiro::ui
