/*
 * Holds the state that the charts of one folder share and answers for the part singled out. A
 * setter given the value it already has does nothing. A new focus, look or revision redoes the
 * layout through relayout, while the selection, the accent and the linked row only ask for a
 * repaint. The active readers call singled() each time, so they need nothing but hoverChanged to
 * stay current.
 */
#include "ui/focus_chart.h"

#include "ui/category_charts.h"
#include "ui/texts.h"

#include <algorithm>
#include <cstdio>

namespace tokiro::ui {

void FocusChart::setFocusNode(const NodeRef& focus) {
    if (focus == focus_) return;
    focus_ = focus;
    // A new focus is a new chart: the hover of the old one does not carry over.
    forgetHover();
    linked_ = {};
    relayout();
    emit focusNodeChanged();
    emit hoverChanged();
}

void FocusChart::setSelected(const NodeRef& node) {
    if (node == selected_) return;
    selected_ = node;
    emit selectedChanged();
    update();
}

void FocusChart::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    relayout();
    emit darkChanged();
}

void FocusChart::setAccent(const QColor& accent) {
    if (accent == accent_) return;
    accent_ = accent;
    emit accentChanged();
    update();
}

// The hover is dropped before the new layout, as its part may be gone. forgetHover stands first in
// the "or" because a valid linked row would otherwise skip the call.
void FocusChart::setRevision(int revision) {
    if (revision == revision_) return;
    revision_ = revision;
    // The tree changed in place (a Trash move, a folder walked again): parts may have vanished.
    const bool hadHover = forgetHover() || linked_.valid();
    linked_ = {};
    relayout();
    emit revisionChanged();
    if (hadHover) emit hoverChanged();
}

void FocusChart::setLinked(const NodeRef& node) {
    if (node == linked_) return;
    linked_ = node;
    emit hoverChanged();
    update();
}

void FocusChart::laidOut() {
    ++layoutRevision_;
    update();
    emit layoutChanged();
    emit partsChanged();
}

QString FocusChart::activeName() const {
    const auto p = singled();
    return p ? p->name : QString();
}

double FocusChart::activeBytes() const {
    const auto p = singled();
    return p ? static_cast<double>(p->bytes) : 0;
}

QColor FocusChart::activeColor() const {
    const auto p = singled();
    return p ? toColor(p->color) : QColor();
}

QString FocusChart::activeShare() const {
    const auto p = singled();
    if (!p) return {};
    // At least 1, so an empty focus does not divide by zero. 420 of 1000 bytes gives "42.0%".
    const double whole = std::max(static_cast<double>(focus_.size()), 1.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", static_cast<double>(p->bytes) / whole * 100);
    return QString::fromLatin1(buf);
}

NodeRef FocusChart::activeChild() const {
    const auto p = singled();
    const Node* focus = focus_.node();
    if (!p || !focus) return {};
    const Node* n = p->node;
    // Climbs until the parent is the focus: for a part a/b/c under focus a, it stops at b. A node
    // outside the focus ends as null.
    while (n && n->parent != focus)
        n = n->parent;
    return focus_.other(n);
}

QString FocusChart::activeLabel() const {
    const auto p = singled();
    return p ? labelFor(p->name, p->bytes) : QString();
}

QString FocusChart::labelFor(const QString& name, std::int64_t bytes) const {
    const double whole = std::max(static_cast<double>(focus_.size()), 1.0);
    const auto b = static_cast<double>(bytes);
    return partLabel(name, b, Texts::share(b, whole));
}

} // namespace tokiro::ui
