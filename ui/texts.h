#pragma once

#include "app/values.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// Display texts the views share: sizes, shares, counts, record labels, and the few texts that
// name the platform (the whole disk, the file manager).
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString wholeDisk READ wholeDisk CONSTANT)
    Q_PROPERTY(QString revealTip READ revealTip CONSTANT)
    Q_PROPERTY(QString refusedTip READ refusedTip CONSTANT)
    Q_PROPERTY(QString startNote READ startNote CONSTANT)
    Q_PROPERTY(QString foreignTip READ foreignTip CONSTANT)
    Q_PROPERTY(QString importLabel READ importLabel CONSTANT)
    // The trend strip: its title, the marks of the record on screen and of the one compared with.
    Q_PROPERTY(QString trendTitle READ trendTitle CONSTANT)
    Q_PROPERTY(QString trendCurrent READ trendCurrent CONSTANT)
    Q_PROPERTY(QString trendBase READ trendBase CONSTANT)
    // An item's menu, the list of unreadable places, and a folder walked again.
    Q_PROPERTY(QString openLabel READ openLabel CONSTANT)
    Q_PROPERTY(QString copyPathLabel READ copyPathLabel CONSTANT)
    Q_PROPERTY(QString trashLabel READ trashLabel CONSTANT)
    Q_PROPERTY(QString rescanLabel READ rescanLabel CONSTANT)
    Q_PROPERTY(QString placesTitle READ placesTitle CONSTANT)
    Q_PROPERTY(QString placesCutNote READ placesCutNote CONSTANT)
    Q_PROPERTY(QString placesUnknown READ placesUnknown CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString rescanning READ rescanning CONSTANT)
    Q_PROPERTY(QString partlyRescanned READ partlyRescanned CONSTANT)

    // The window's own labels, menus and tooltips.
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString menuLabel READ menuLabel CONSTANT)
    Q_PROPERTY(QString menuTip READ menuTip CONSTANT)
    Q_PROPERTY(QString hideApp READ hideApp CONSTANT)
    Q_PROPERTY(QString quitApp READ quitApp CONSTANT)
    Q_PROPERTY(QString windowMenu READ windowMenu CONSTANT)
    Q_PROPERTY(QString minimizeLabel READ minimizeLabel CONSTANT)
    Q_PROPERTY(QString viewsLabel READ viewsLabel CONSTANT)
    Q_PROPERTY(QString startTitle READ startTitle CONSTANT)
    Q_PROPERTY(QString homeOnly READ homeOnly CONSTANT)
    Q_PROPERTY(QString chooseFolderLabel READ chooseFolderLabel CONSTANT)
    Q_PROPERTY(QString scanningTitle READ scanningTitle CONSTANT)
    Q_PROPERTY(QString recordsLabel READ recordsLabel CONSTANT)
    Q_PROPERTY(QString recordsTip READ recordsTip CONSTANT)
    Q_PROPERTY(QString rescanAllLabel READ rescanAllLabel CONSTANT)
    Q_PROPERTY(QString elsewhereLabel READ elsewhereLabel CONSTANT)
    Q_PROPERTY(QString freeLabel READ freeLabel CONSTANT)
    Q_PROPERTY(QString unknownFigure READ unknownFigure CONSTANT)
    Q_PROPERTY(QString foreignSpace READ foreignSpace CONSTANT)
    Q_PROPERTY(QString inUse READ inUse CONSTANT)
    Q_PROPERTY(QString pieName READ pieName CONSTANT)
    Q_PROPERTY(QString noLargeItems READ noLargeItems CONSTANT)
    Q_PROPERTY(QString chooseBaseLabel READ chooseBaseLabel CONSTANT)
    Q_PROPERTY(QString automaticBase READ automaticBase CONSTANT)
    Q_PROPERTY(QString backTip READ backTip CONSTANT)
    Q_PROPERTY(QString foldedCrumbs READ foldedCrumbs CONSTANT)
    Q_PROPERTY(QString upTip READ upTip CONSTANT)
    Q_PROPERTY(QString ringName READ ringName CONSTANT)
    Q_PROPERTY(QString selectionHint READ selectionHint CONSTANT)
    Q_PROPERTY(QString smallFiles READ smallFiles CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    // The results' tabs, in the picker's order.
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    // The folder list's column headers, in ListOrder::Column's order, and the header row's name.
    Q_PROPERTY(QStringList columnTitles READ columnTitles CONSTANT)
    Q_PROPERTY(QString columnsName READ columnsName CONSTANT)
    // The list of the largest files below a folder.
    Q_PROPERTY(QString largestMenu READ largestMenu CONSTANT)
    Q_PROPERTY(QString noLargeFiles READ noLargeFiles CONSTANT)
    Q_PROPERTY(QString ageName READ ageName CONSTANT)
    // The folder tab's switch between the ring and the tiles, and the tiles' names.
    Q_PROPERTY(QString ringChoice READ ringChoice CONSTANT)
    Q_PROPERTY(QString tilesChoice READ tilesChoice CONSTANT)
    Q_PROPERTY(QString chartChoiceName READ chartChoiceName CONSTANT)
    Q_PROPERTY(QString tilesName READ tilesName CONSTANT)
    Q_PROPERTY(QString tilesSelectionHint READ tilesSelectionHint CONSTANT)

public:
    using QObject::QObject;

    static QString wholeDisk();
    static QString revealTip();
    static QString refusedTip();
    static QString startNote();
    static QString foreignTip();
    static QString importLabel();
    static QString trendTitle();
    static QString trendCurrent();
    static QString trendBase();
    static QString trendPartial();
    // A record whose file could not be read, in place of its figures.
    static QString trendUnread();
    static QString openLabel();
    static QString copyPathLabel();
    static QString trashLabel();
    static QString rescanLabel();
    static QString placesTitle();
    static QString placesCutNote();
    static QString placesUnknown();
    static QString closeLabel();
    static QString rescanning();
    static QString partlyRescanned();
    static QString appName();
    static QString menuLabel();
    static QString menuTip();
    static QString hideApp();
    static QString quitApp();
    static QString windowMenu();
    static QString minimizeLabel();
    static QString viewsLabel();
    static QString startTitle();
    static QString homeOnly();
    static QString chooseFolderLabel();
    static QString scanningTitle();
    static QString recordsLabel();
    static QString recordsTip();
    static QString rescanAllLabel();
    static QString elsewhereLabel();
    static QString freeLabel();
    static QString unknownFigure();
    static QString foreignSpace();
    static QString inUse();
    static QString pieName();
    static QString noLargeItems();
    static QString chooseBaseLabel();
    static QString automaticBase();
    static QString backTip();
    static QString foldedCrumbs();
    static QString upTip();
    static QString ringName();
    static QString selectionHint();
    static QString smallFiles();
    static QString cancelLabel();
    static QString deleteLabel();
    static QStringList tabTitles();
    static QStringList columnTitles();
    static QString columnsName();
    static QString largestMenu();
    static QString noLargeFiles();
    static QString ageName();
    // When an item last changed ("3日前", "2025/11/02"), `seconds` since 1970; "—" for 0.
    Q_INVOKABLE static QString changed(double seconds);
    // A folder's count of files, "—" where nobody counted them (below 0).
    Q_INVOKABLE static QString files(double count);
    // "、1,234ファイル、3日前": what a folder row's columns add for a screen reader after its name
    // and size; a file's date alone.
    Q_INVOKABLE static QString rowColumns(const tokiro::NodeRef& node);
    // A column header as a screen reader hears it: its title, and how it sorts when it does.
    Q_INVOKABLE static QString columnLabel(const QString& title, bool sorted, bool descending);
    static QString ringChoice();
    static QString tilesChoice();
    static QString chartChoiceName();
    static QString tilesName();
    static QString tilesSelectionHint();
    // "12/20 15:30 の記録", and "・一部調べ直し" after it once a folder was walked again.
    Q_INVOKABLE static QString recordCaption(const tokiro::EntryRef& entry, bool partly);
    // "前回の記録を開く（12/20 15:30・ホーム）".
    Q_INVOKABLE static QString openLastLabel(const tokiro::EntryRef& entry);
    // "412,345 件・41.0 GB": how far a walk has come.
    Q_INVOKABLE static QString scanProgress(double count, double bytes);
    // "102.75 GB のうち 41.01 GB を使用中".
    Q_INVOKABLE static QString spaceText(double total, double used);
    // "空き 61.74 GB", the free figure read as one.
    Q_INVOKABLE static QString freeName(double bytes);
    // "全体の 12.5%": a row's share of the whole its list stands for.
    Q_INVOKABLE static QString wholeShare(double bytes, double total);
    // "読めなかった場所 12件": the button that lists them.
    Q_INVOKABLE static QString unreadableButton(double count);

    // Sizes arrive from QML as doubles; every byte count up to 2^53 is exact there.
    Q_INVOKABLE static QString format(double bytes);
    Q_INVOKABLE static QString signedFormat(double delta);
    Q_INVOKABLE static QString percent(double bytes, double total);
    // "全体の 12.5%": a share with one decimal, tiny ones included.
    Q_INVOKABLE static QString share(double bytes, double total);
    // "name、size、share", how a screen reader hears a row or a part of a chart; without a
    // share, "name、size".
    Q_INVOKABLE static QString itemLabel(const QString& name, double bytes, const QString& share);
    // How a screen reader hears a record's column: its tip's lines (time, total, what changed)
    // as one sentence, then its mark (いま, 基準) when it has one.
    Q_INVOKABLE static QString columnReading(const QString& tip, const QString& mark);
    // The parts a list row shows, as the one sentence a screen reader hears; empty parts left out.
    Q_INVOKABLE static QString sentence(const QStringList& parts);
    // An integer with digit grouping.
    Q_INVOKABLE static QString count(double value);
    Q_INVOKABLE static QString display(const QString& path);
    Q_INVOKABLE static QString when(const tokiro::EntryRef& entry);
    Q_INVOKABLE static QString title(const tokiro::EntryRef& entry);
    // "when　title　used": a record in the menus.
    Q_INVOKABLE static QString recordLabel(const tokiro::EntryRef& entry);
    // The same without the place, for the records of one place.
    Q_INVOKABLE static QString recordDateLabel(const tokiro::EntryRef& entry);
    Q_INVOKABLE static QString categoryTitle(int raw);
    Q_INVOKABLE static QString categoryHint(int raw);
    // `text` broken into lines of at most `width` in `font` the Japanese way: no line starts
    // with closing punctuation, a small kana or the prolonged sound mark, and the last line of
    // a paragraph is not one character alone. Shown wider than `width`, the lines stay as made.
    static QString lineBreaking(const QString& text, const QFont& font, double width);
    // The same for a label the views wrap themselves: broken by these rules at `width`.
    Q_INVOKABLE static QString broken(const QString& text, const QFont& font, double width);

    // The category tab's switch, "ディスク全体" / "調べた場所", its name, and a row's share of
    // the place ("調べた場所の 12.5%").
    Q_PROPERTY(QStringList basisTitles READ basisTitles CONSTANT)
    Q_PROPERTY(QString basisName READ basisName CONSTANT)
    static QStringList basisTitles();
    static QString basisName();
    Q_INVOKABLE static QString placeShare(double bytes, double total);

    // The ≡ menu's help windows: the keys (rows of keys, where, what) and the program's version,
    // licence and one line of what it does.
    Q_PROPERTY(QString keysLabel READ keysLabel CONSTANT)
    Q_PROPERTY(QStringList keysColumns READ keysColumns CONSTANT)
    Q_PROPERTY(QVariantList keyLines READ keyLines CONSTANT)
    Q_PROPERTY(QString aboutLabel READ aboutLabel CONSTANT)
    Q_PROPERTY(QStringList aboutLines READ aboutLines CONSTANT)
    Q_PROPERTY(QString aboutRecords READ aboutRecords CONSTANT)
    static QString keysLabel();
    static QStringList keysColumns();
    static QVariantList keyLines();
    static QString aboutLabel();
    static QStringList aboutLines();
    static QString aboutRecords();
};

// What the views ask about nodes without holding any state.
class Views : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The display form of the folder holding the node.
    Q_INVOKABLE static QString parentDisplay(const tokiro::NodeRef& node);
    // An empty handle, for clearing a selection.
    Q_INVOKABLE static tokiro::NodeRef none() { return {}; }
    // Names `item` for a screen reader as QML's Accessible.name would, for items QML cannot
    // reach (a popup's own item), resolving the attached type in the context of `from`.
    Q_INVOKABLE static void nameForReader(QObject* from, QObject* item, const QString& name);
    // The same for Accessible.description: what a reader says after the name.
    Q_INVOKABLE static void describeForReader(QObject* from, QObject* item, const QString& description);
    // Asks for the list of the largest files below `folder`, which the results screen shows.
    Q_INVOKABLE void askLargest(const tokiro::NodeRef& folder) { emit largestAsked(folder); }

signals:
    void largestAsked(const tokiro::NodeRef& folder);
};

} // namespace tokiro::ui
