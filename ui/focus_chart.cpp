#include "ui/focus_chart.h"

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

} // namespace tokiro::ui
