/*
 * Builds the strings the window shows and a screen reader speaks, from fixed wording, figures and
 * records. Figures arrive as doubles and pass through `toBytes` before they reach integer
 * formatters, while shares are divided as doubles. Longer captions are put together from the
 * smaller functions, so a change to `format` or `count` shows in all that use them. Line breaking
 * measures text with a font and then adjusts the breaks by Japanese rules. Nothing is remembered
 * between calls.
 */
#include "ui/texts.h"

#include "app/model.h"
#include "chart/segments.h"
#include "tree/category.h"
#include "tree/paths.h"
#include "words/format.h"
#include "words/wording.h"

#include <QFont>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tokiro::ui {

namespace {
// Casting a double outside the integer's range is undefined, so the ends are cut off first: 1e30
// gives the largest value, NaN and the infinities give 0. Fractions are dropped toward zero, so
// 1536.9 becomes 1536 and -2.7 becomes -2.
std::int64_t toBytes(double value) {
    if (!std::isfinite(value)) return 0;
    // The largest 64-bit integer has no exact double and rounds up to 2^63, one past the range.
    // The test below must therefore be `>=`, since `top` itself cannot be cast.
    constexpr double top = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (value >= top) return std::numeric_limits<std::int64_t>::max();
    if (value <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

QString Texts::wholeDisk() {
    return toQString(Wording::wholeDisk);
}

QString Texts::trendTitle() {
    return toQString(Wording::trendTitle);
}
QString Texts::trendCurrent() {
    return toQString(Wording::trendCurrent);
}
QString Texts::trendBase() {
    return toQString(Wording::trendBase);
}
QString Texts::trendUnread() {
    return toQString(Wording::trendUnread);
}

QString Texts::trendPartial() {
    return toQString(Wording::trendPartial);
}

QString Texts::revealTip() {
    return toQString(Wording::revealTip);
}

QString Texts::refusedTip() {
    return toQString(Wording::refusedTip);
}

QString Texts::startNote() {
    return toQString(Wording::startNote);
}

QString Texts::foreignTip() {
    return toQString(Wording::foreignTree);
}

QString Texts::importLabel() {
    return toQString(Wording::importLabel);
}

QString Texts::openLabel() {
    return toQString(Wording::openLabel);
}
QString Texts::copyPathLabel() {
    return toQString(Wording::copyPathLabel);
}
QString Texts::trashLabel() {
    return toQString(Wording::trashLabel);
}
QString Texts::rescanLabel() {
    return toQString(Wording::rescanLabel);
}
QString Texts::placesTitle() {
    return toQString(Wording::placesTitle);
}
QString Texts::placesCutNote() {
    return toQString(Wording::placesCutNote);
}
QString Texts::placesUnknown() {
    return toQString(Wording::placesUnknown);
}
QString Texts::closeLabel() {
    return toQString(Wording::closeLabel);
}
QString Texts::rescanning() {
    return toQString(Wording::rescanning);
}
QString Texts::partlyRescanned() {
    return toQString(Wording::partlyRescanned);
}
QString Texts::appName() {
    return toQString(Wording::appName);
}
QString Texts::menuLabel() {
    return toQString(Wording::menuLabel);
}
QString Texts::menuTip() {
    return toQString(Wording::menuTip);
}
QString Texts::hideApp() {
    return toQString(Wording::hideApp);
}
QString Texts::quitApp() {
    return toQString(Wording::quitApp);
}
QString Texts::windowMenu() {
    return toQString(Wording::windowMenu);
}
QString Texts::minimizeLabel() {
    return toQString(Wording::minimizeLabel);
}
QString Texts::viewsLabel() {
    return toQString(Wording::viewsLabel);
}
QString Texts::startTitle() {
    return toQString(Wording::startTitle);
}
QString Texts::homeOnly() {
    return toQString(Wording::homeOnly);
}
QString Texts::chooseFolderLabel() {
    return toQString(Wording::chooseFolderLabel);
}
QString Texts::scanningTitle() {
    return toQString(Wording::scanningTitle);
}
QString Texts::recordsLabel() {
    return toQString(Wording::recordsLabel);
}
QString Texts::recordsTip() {
    return toQString(Wording::recordsTip);
}
QString Texts::rescanAllLabel() {
    return toQString(Wording::rescanAllLabel);
}
QString Texts::elsewhereLabel() {
    return toQString(Wording::elsewhereLabel);
}
QString Texts::freeLabel() {
    return toQString(Wording::freeLabel);
}
QString Texts::unknownFigure() {
    return toQString(Wording::unknownFigure);
}
QString Texts::foreignSpace() {
    return toQString(Wording::foreignSpace);
}
QString Texts::inUse() {
    return toQString(Wording::inUse);
}
QString Texts::pieName() {
    return toQString(Wording::pieName);
}
QString Texts::noLargeItems() {
    return toQString(Wording::noLargeItems);
}
QString Texts::chooseBaseLabel() {
    return toQString(Wording::chooseBaseLabel);
}
QString Texts::automaticBase() {
    return toQString(Wording::automaticBase);
}
QString Texts::foldedCrumbs() {
    return toQString(Wording::foldedCrumbs);
}

QString Texts::backTip() {
    return toQString(Wording::backTip);
}
QString Texts::upTip() {
    return toQString(Wording::upTip);
}
QString Texts::ringName() {
    return toQString(Wording::ringName);
}
QString Texts::selectionHint() {
    return toQString(Wording::selectionHint);
}
QString Texts::smallFiles() {
    return toQString(Wording::smallFiles);
}
QString Texts::cancelLabel() {
    return toQString(Wording::cancelLabel);
}
QString Texts::deleteLabel() {
    return toQString(Wording::deleteLabel);
}
// The position is the tab's number, as in `writeSnapshot`: 0 categories, 1 folders, then
// differences. Reordering the titles would put them on the wrong tabs.
QStringList Texts::tabTitles() {
    return {toQString(Wording::categoriesTab), toQString(Wording::foldersTab),
            toQString(Wording::differencesTab)};
}
// The pieces are joined directly, so any space or bracket between them has to be part of the
// wording.
QString Texts::recordCaption(const tokiro::EntryRef& entry, bool partly) {
    return when(entry) + toQString(Wording::recordOf) + (partly ? partlyRescanned() : QString());
}
QString Texts::openLastLabel(const tokiro::EntryRef& entry) {
    return toQString(Wording::openLastOpen) + when(entry) + toQString(Wording::statusSeparator) +
           title(entry) + toQString(Wording::openLastClose);
}
QString Texts::scanProgress(double count, double bytes) {
    // The parameter `count` hides the function of that name, hence the qualified call.
    return Texts::count(count) + toQString(Wording::entriesUnit) + toQString(Wording::statusSeparator) +
           format(bytes);
}
QString Texts::spaceText(double total, double used) {
    return format(total) + toQString(Wording::spaceOf) + format(used) + toQString(Wording::spaceUsed);
}
QString Texts::freeName(double bytes) {
    return toQString(Wording::freeLabel) + QStringLiteral(" ") + format(bytes);
}
// Divides just as `placeShare` does; only the words in front differ, so the caller must pass the
// total that fits them.
QString Texts::wholeShare(double bytes, double total) {
    return toQString(Wording::shareOfWhole) + share(bytes, total);
}
QStringList Texts::basisTitles() {
    return {toQString(Wording::wholeDisk), toQString(Wording::scannedPlace)};
}
QString Texts::basisName() {
    return toQString(Wording::basisName);
}
QString Texts::placeShare(double bytes, double total) {
    return toQString(Wording::shareOfPlace) + share(bytes, total);
}
QString Texts::keysLabel() {
    return toQString(Wording::keysLabel);
}
QStringList Texts::keysColumns() {
    QStringList out;
    for (auto c : Wording::keysColumns)
        out << toQString(c);
    return out;
}
QVariantList Texts::keyLines() {
    QVariantList out;
    // Each line becomes a nested list of three strings, always keys, where, what, so the reader
    // picks them by position.
    for (const auto& k : Wording::keyLines)
        out << QVariant(QStringList{toQString(k.keys), toQString(k.where), toQString(k.what)});
    return out;
}
QString Texts::aboutLabel() {
    return toQString(Wording::aboutLabel);
}
QStringList Texts::aboutLines() {
    // `TOKIRO_VERSION` must be defined as a string literal at build time, because `QStringLiteral`
    // accepts nothing else.
    return {toQString(Wording::appName), toQString(Wording::aboutSummary),
            toQString(Wording::aboutVersion) + QStringLiteral(TOKIRO_VERSION),
            toQString(Wording::aboutLicence)};
}
QString Texts::aboutRecords() {
    return toQString(Wording::aboutRecords);
}
QString Texts::unreadableButton(double value) {
    // `value` is a number of places, not of bytes, and is written with grouped digits.
    return toQString(Wording::placesTitle) + QStringLiteral(" ") + count(value) +
           toQString(Wording::unreadableUnit);
}

QString Texts::format(double bytes) {
    // The member function hides the free one of the same name, so the namespace is needed to reach
    // the formatter.
    return QString::fromStdString(tokiro::format(toBytes(bytes)));
}
QString Texts::signedFormat(double delta) {
    return QString::fromStdString(tokiro::signedFormat(toBytes(delta)));
}
// Rounding and wording are left to the charts' own text function, on whole bytes; `share` is the
// plain one-decimal form.
QString Texts::percent(double bytes, double total) {
    return QString::fromStdString(Charts::percentText(toBytes(bytes), toBytes(total)));
}

QString Texts::share(double bytes, double total) {
    char buf[32];
    // A total below one counts as one, so an empty whole gives 0.0% for no bytes instead of a
    // division by zero. 512 of 2048 gives 25.0%.
    std::snprintf(buf, sizeof buf, "%.1f%%", bytes / std::max(total, 1.0) * 100);
    return QString::fromLatin1(buf);
}

QString Texts::itemLabel(const QString& name, double bytes, const QString& share) {
    const QString separator = toQString(Wording::partSeparator);
    // An empty share drops its separator too, so the label never ends in one.
    return name + separator + format(bytes) + (share.isEmpty() ? QString() : separator + share);
}

QStringList Texts::columnTitles() {
    return {toQString(Wording::columnName), toQString(Wording::columnSize), toQString(Wording::columnFiles),
            toQString(Wording::columnChanged)};
}
QString Texts::columnsName() {
    return toQString(Wording::columnsName);
}
QString Texts::largestMenu() {
    return toQString(Wording::largestMenu);
}
QString Texts::noLargeFiles() {
    return toQString(Wording::noLargeFiles);
}
QString Texts::ageName() {
    return toQString(Wording::ageName);
}

QString Texts::changed(double seconds) {
    // NaN would pass through `clamp` unchanged, so finiteness is tested first. Times before 1970
    // count as 0, and the upper bound keeps the cast to an integer within range.
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : 0.0;
    return toQString(changedText(static_cast<std::int64_t>(s), static_cast<std::int64_t>(secondsNow())));
}

QString Texts::files(double count) {
    // A negative count stands for an unknown one; zero is a real count and is shown as such.
    return count < 0 ? toQString(Wording::notKnown) : Texts::count(count);
}

// The text begins with a separator, so it is meant to follow something, such as a row's name.
// Files, and folders whose count is unknown, get only the time of change.
QString Texts::rowColumns(const NodeRef& node) {
    const QString separator = toQString(Wording::partSeparator);
    const QString when = separator + changed(node.changed());
    if (!node.isDirectory() || node.files() < 0) return when;
    char buf[96];
    // The wording serves as the format here, so it must be null-terminated and hold exactly one
    // `%s`. The temporary UTF-8 bytes live until the call ends, which is long enough for
    // `snprintf` to copy them.
    std::snprintf(buf, sizeof buf, Wording::filesCount.data(), count(node.files()).toUtf8().constData());
    return separator + QString::fromUtf8(buf) + when;
}

QString Texts::columnLabel(const QString& title, bool sorted, bool descending) {
    // `descending` means nothing for a column that is not the sorted one.
    if (!sorted) return title;
    return title + toQString(descending ? Wording::sortedDescending : Wording::sortedAscending);
}

QString Texts::columnReading(const QString& tip, const QString& mark) {
    // Line breaks in the tip become separators and blank lines vanish: a tip of "a", a blank line
    // and "b", with mark "c", reads as the three parts a, b and c.
    QStringList parts = tip.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!mark.isEmpty()) parts << mark;
    return parts.join(toQString(Wording::partSeparator));
}

// Callers may pass parts that happen to be empty; dropping them here avoids doubled separators.
QString Texts::sentence(const QStringList& parts) {
    QStringList shown;
    for (const QString& p : parts)
        if (!p.isEmpty()) shown << p;
    return shown.join(toQString(Wording::partSeparator));
}

// Serves any whole number, not only bytes: 12345.9 is cut to 12345 and shown as 12,345. The locale
// is named outright, so the grouping does not depend on the default one.
QString Texts::count(double value) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(toBytes(value));
}

QString Texts::display(const QString& path) {
    return QString::fromStdString(Paths::display(path.toStdString()));
}

QString Texts::when(const tokiro::EntryRef& entry) {
    return Model::when(entry.seconds());
}
QString Texts::title(const tokiro::EntryRef& entry) {
    return Model::title(entry.entry());
}

QString Texts::recordLabel(const tokiro::EntryRef& entry) {
    return Model::recordText(entry.entry());
}

QString Texts::recordDateLabel(const tokiro::EntryRef& entry) {
    // Differs from `recordLabel` only in passing false where that one leaves the default.
    return Model::recordText(entry.entry(), false);
}

QString Texts::categoryTitle(int raw) {
    // A number that matches no category gives an empty string, so callers need not check it first.
    // The text is copied by its length, without relying on a terminating null.
    auto c = categoryFromRaw(raw);
    return c ? QString::fromUtf8(tokiro::title(*c).data(), static_cast<qsizetype>(tokiro::title(*c).size()))
             : QString();
}

QString Texts::categoryHint(int raw) {
    auto c = categoryFromRaw(raw);
    return c ? QString::fromUtf8(tokiro::hint(*c).data(), static_cast<qsizetype>(tokiro::hint(*c).size()))
             : QString();
}

namespace {
// Characters a line may not start with: closing punctuation, small kana, the prolonged sound mark.
const QString noStart = toQString(Wording::noLineStart);

// How many characters of `line` are more than punctuation.
qsizetype letters(const QString& line) {
    qsizetype n = 0;
    // Skipping low surrogates makes a pair count once, by its first half. Spaces and the
    // characters of `noStart` count as nothing, so a lone kana followed by a closing mark is one
    // letter.
    for (const QChar c : line)
        n += !noStart.contains(c) && !c.isSpace() && !c.isLowSurrogate();
    return n;
}

// Moves the last character of `from` (a surrogate pair whole) to the front of `to`.
void moveLast(QString& from, QString& to) {
    // Taking only half of a surrogate pair would leave a broken character on both lines.
    qsizetype n = from.size() >= 2 && from.back().isLowSurrogate() ? 2 : 1;
    to.prepend(from.right(n));
    from.chop(n);
}
} // namespace

// A width of zero or less, as before an item has its size, leaves the text as it is.
QString Texts::broken(const QString& text, const QFont& font, double width) {
    return width > 0 ? lineBreaking(text, font, width) : text;
}

// Works paragraph by paragraph, so breaks already in the text stay. Each paragraph is first
// wrapped by Qt, then its lines are corrected as plain strings and joined with line breaks. `font`
// and `width` must be those the text is drawn with, or the breaks will not fit.
QString Texts::lineBreaking(const QString& text, const QFont& font, double width) {
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters the line takes, so it must be set before the
            // line's length is read and before the next line is created.
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        // A line starting with closing punctuation takes the character before it along, and a
        // last line of one character takes one more.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Repeats because the character brought down may itself be one that cannot start a
            // line: "abcっ" and "。" become first "abc" and "っ。", then "ab" and "cっ。". The size
            // check keeps a line of one character from being emptied.
            while (!lines[i].isEmpty() && noStart.contains(lines[i].front()) && lines[i - 1].size() > 1)
                moveLast(lines[i - 1], lines[i]);
            // "ありがと" and "う" become "ありが" and "とう". The line before must have more than two
            // letters, so that it does not end up with a single one itself.
            if (i == lines.size() - 1 && letters(lines[i]) == 1 && letters(lines[i - 1]) > 2)
                moveLast(lines[i - 1], lines[i]);
        }
        // The space at a wrap is replaced by the break, and left in place it would shift centred
        // or right-aligned text.
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char(' '))) line.chop(1);
        // A paragraph that gave no lines still adds an empty one, so blank lines in the text
        // survive.
        out.append(lines.isEmpty() ? QStringList{QString()} : lines);
    }
    return out.join(QLatin1Char('\n'));
}

QString Texts::ringChoice() {
    return toQString(Wording::ringChoice);
}
QString Texts::tilesChoice() {
    return toQString(Wording::tilesChoice);
}
QString Texts::chartChoiceName() {
    return toQString(Wording::chartChoiceName);
}
QString Texts::tilesName() {
    return toQString(Wording::tilesName);
}
QString Texts::tilesSelectionHint() {
    return toQString(Wording::tilesSelectionHint);
}

void Views::nameForReader(QObject* from, QObject* item, const QString& name) {
    if (!from || !item) return;
    // `Accessible` is an attached type, so its name is looked up through the imports of a QML
    // context. That context comes from `from`, which therefore has to be an object made by QML,
    // while `item` only receives the value.
    QQmlProperty property(item, QStringLiteral("Accessible.name"), qmlContext(from));
    property.write(name);
}

void Views::describeForReader(QObject* from, QObject* item, const QString& description) {
    if (!from || !item) return;
    // Resolved through the context of `from`, for the same reason as the name.
    QQmlProperty property(item, QStringLiteral("Accessible.description"), qmlContext(from));
    property.write(description);
}

// A node that is gone gives an empty string. Otherwise the parent's path is shown; the root has no
// parent, and its `name` is treated as a full path from which the last part is taken off.
QString Views::parentDisplay(const tokiro::NodeRef& node) {
    const Node* n = node.node();
    if (!n) return {};
    // The scanned root can be an item too: its folder is its own path without the last part.
    return QString::fromUtf8(Paths::display(n->parent ? n->parent->path() : Paths::parentPath(n->name)));
}

} // namespace tokiro::ui
