#include "ui/copies_types.h"

#include "app/values.h"
#include "words/format.h"
#include "words/wording.h"

namespace tokiro::ui {

QString CopyTexts::findLabel() {
    return toQString(Wording::findCopiesLabel);
}
QString CopyTexts::title() {
    return toQString(Wording::copiesTitle);
}
QString CopyTexts::stopLabel() {
    return toQString(Wording::copiesStop);
}
QString CopyTexts::ruleLabel() {
    return toQString(Wording::keepRuleLabel);
}
QString CopyTexts::keepMark() {
    return toQString(Wording::keepMark);
}
QString CopyTexts::goesMark() {
    return toQString(Wording::goesMark);
}
QString CopyTexts::trashRest() {
    return toQString(Wording::trashRest);
}

QString CopyTexts::trashRestOf(int count, double bytes) {
    if (count <= 0) return trashRest();
    return trashRest() + "（" + QString::number(count) + toQString(Wording::itemsUnit) +
           toQString(Wording::statusSeparator) +
           QString::fromStdString(tokiro::format(static_cast<std::int64_t>(bytes))) + "）";
}

QString CopyTexts::heading(const QString& folder) {
    return title() + toQString(Wording::copiesOf) + folder;
}

QString CopyTexts::placeLine(const QString& display, const QString& reason) {
    return display + toQString(Wording::copiesPlaceGap) + reason;
}

} // namespace tokiro::ui
