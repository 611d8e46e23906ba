/*
 * Builds the labels for the copies search and for several picked rows from the shared wording, so
 * that joined texts use the same words as the plain ones.
 */
#include "ui/copies_types.h"

#include "app/values.h"
#include "words/format.h"
#include "words/wording.h"

namespace tokiro::ui {

QString BatchTexts::findLabel() {
    return toQString(Wording::findCopiesLabel);
}
QString BatchTexts::title() {
    return toQString(Wording::copiesTitle);
}
QString BatchTexts::stopLabel() {
    return toQString(Wording::copiesStop);
}
QString BatchTexts::ruleLabel() {
    return toQString(Wording::keepRuleLabel);
}
QString BatchTexts::keepMark() {
    return toQString(Wording::keepMark);
}
QString BatchTexts::goesMark() {
    return toQString(Wording::goesMark);
}
QString BatchTexts::trashRest() {
    return toQString(Wording::trashRest);
}

// With nothing to move, the plain label stands without brackets. The size arrives as a double and
// is cut to whole bytes before formatting.
QString BatchTexts::trashRestOf(int count, double bytes) {
    if (count <= 0) return trashRest();
    return trashRest() + "（" + QString::number(count) + toQString(Wording::itemsUnit) +
           toQString(Wording::statusSeparator) +
           QString::fromStdString(tokiro::format(static_cast<std::int64_t>(bytes))) + "）";
}

// The folder is appended as given, so the caller supplies it in display form.
QString BatchTexts::heading(const QString& folder) {
    return title() + toQString(Wording::copiesOf) + folder;
}

QString BatchTexts::placeLine(const QString& display, const QString& reason) {
    return display + toQString(Wording::copiesPlaceGap) + reason;
}

// The count goes straight before the unit, and 0 is not treated specially.
QString BatchTexts::picked(int count) {
    return QString::number(count) + toQString(Wording::pickedUnit);
}

} // namespace tokiro::ui
