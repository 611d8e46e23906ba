/*
 * Turns constants of `Wording` into QStrings, one per getter, so a text is edited there and not
 * here. Nothing is cached or shared between the getters, and they can be called in any order.
 */
#include "ui/search_texts.h"

#include "app/values.h"
#include "words/wording.h"

namespace tokiro::ui {

// The name recurs in three places that must stay in step: the constant, this getter and the
// property QML reads.
QString SearchTexts::settingsMenu() {
    return toQString(Wording::settingsMenu);
}

QString SearchTexts::settingsTitle() {
    return toQString(Wording::settingsTitle);
}

QString SearchTexts::exclusionsHeading() {
    return toQString(Wording::exclusionsHeading);
}

QString SearchTexts::exclusionsHint() {
    return toQString(Wording::exclusionsHint);
}

QString SearchTexts::exclusionField() {
    return toQString(Wording::exclusionField);
}

QString SearchTexts::exclusionAdd() {
    return toQString(Wording::exclusionAdd);
}

QString SearchTexts::exclusionRemove() {
    return toQString(Wording::exclusionRemove);
}

QString SearchTexts::exclusionsNone() {
    return toQString(Wording::exclusionsNone);
}

QString SearchTexts::closeLabel() {
    return toQString(Wording::closeLabel);
}

QString SearchTexts::searchField() {
    return toQString(Wording::searchField);
}

QString SearchTexts::searchPlaceholder() {
    return toQString(Wording::searchPlaceholder);
}

QString SearchTexts::searchNone() {
    return toQString(Wording::searchNone);
}

QString SearchTexts::searchIndexing() {
    return toQString(Wording::searchIndexing);
}

QString SearchTexts::searchCut() {
    return toQString(Wording::searchCut);
}

} // namespace tokiro::ui
