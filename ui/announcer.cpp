#include "ui/announcer.h"

#include <QAccessible>

namespace tokiro::ui {

Announcer::Announcer(QQuickItem* parent)
    : QQuickItem(parent) {}

void Announcer::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The name binding follows at once, so the event below carries the new name.
    emit textChanged();
    if (text_.isEmpty() || !isVisible() || !QAccessible::isActive()) return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace tokiro::ui
