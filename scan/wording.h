#pragma once

#include <string_view>

// Every sentence and label the program shows that is not built from data, in one place, so that
// each is written once and a text naming the platform sits beside its macOS form. No Qt here:
// the core uses these as they are, the views convert them.
namespace tokiro::Wording {

#ifdef __APPLE__
inline constexpr bool onMac = true;
#else
inline constexpr bool onMac = false;
#endif

// This platform's form of a text that names the system or its file manager.
constexpr std::string_view platform(std::string_view mac, std::string_view other) {
    return onMac ? mac : other;
}

// Places.
inline constexpr std::string_view wholeDisk = platform("Mac全体", "ディスク全体");
inline constexpr std::string_view home = "ホーム";

// The Trash guard's refusal: as a message after an action, and as the Trash button's tooltip.
inline constexpr std::string_view guardRefuses =
    platform("ここはアプリからは消せない。Finderで確認してね",
             "ここはアプリからは消せない。ファイルマネージャで確認してね");
inline constexpr std::string_view refusedTip =
    platform("ここはアプリからは消せない（Finderで確認してね）",
             "ここはアプリからは消せない（ファイルマネージャで確認してね）");
inline constexpr std::string_view revealTip = platform("Finderで見る", "ファイルマネージャで見る");

inline constexpr std::string_view startNote = platform(
    "読むだけで、何も変更しない。通信もしない。\n途中でmacOSが「アクセスを許可しますか」と聞いてきたら、"
    "許可した場所だけ中身を数える。",
    "読むだけで、何も変更しない。通信もしない。\n読む権限のないフォルダは中身を数えず、"
    "その数だけ知らせる。");

// Messages after an action; those ending in "：" are followed by the reason or the item.
inline constexpr std::string_view cannotScan = "調べられなかった。フォルダが開けるか確認してね";
// The export on the command line: its failures ("…（path）：reason") and its progress line.
inline constexpr std::string_view cannotExportFolder = "書き出せなかった。フォルダが開けるか確認してね";
inline constexpr std::string_view cannotExportFile = "書き出せなかった";
inline constexpr std::string_view exporting = "書き出している… ";
inline constexpr std::string_view cannotOpen = "記録を開けなかった";
inline constexpr std::string_view cannotSave = "記録を残せなかった：";
// Why a save was refused: a record past the size a record may have to be opened.
inline constexpr std::string_view recordTooLarge = "項目が多すぎて、開ける記録の大きさ（64 MB）を超える";
// Why a save was refused: a tree nested deeper than records may be (Tree::maxDepth).
inline constexpr std::string_view recordTooDeep = "フォルダが深すぎて、開ける記録の深さ（512階層）を超える";
inline constexpr std::string_view cannotDelete = "記録を消せなかった：";
inline constexpr std::string_view deleted = "記録を消した";
inline constexpr std::string_view cannotTrash = "ゴミ箱に入れられなかった：";
inline constexpr std::string_view trashed = "ゴミ箱に入れた：";
inline constexpr std::string_view notTheShownItem =
    "ゴミ箱に入れなかった：表示中の項目と今のファイルが違う。もう一度調べてね";
inline constexpr std::string_view cannotReveal =
    platform("Finderで見せられなかった", "ファイルマネージャで見せられなかった");
inline constexpr std::string_view alreadyGone = "もう見つからない：";
inline constexpr std::string_view alreadyGoneNote = "（一覧から外した）";
inline constexpr std::string_view mendedName =
    "この名前は記録で変わっているので、ここからは扱えない。もう一度調べてね";

// Another machine's tree, read from its export: nothing on disk here is it.
inline constexpr std::string_view foreignTree = "別のパソコンの記録なので操作できない";
inline constexpr std::string_view importing = "読み込んでいます…";
inline constexpr std::string_view importLabel = "ファイルから読み込む…";
// An import older than the newest records its place keeps: shown, but not kept.
inline constexpr std::string_view notKept = "この場所の新しい5件より古いので、記録には残さなかった";
// The context menu of an item, and why an entry is refused.
inline constexpr std::string_view openLabel = "開く";
inline constexpr std::string_view copyPathLabel = "パスをコピー";
inline constexpr std::string_view rescanLabel = "このフォルダをもう一度調べる";
inline constexpr std::string_view openRunsCode =
    "プログラムとして動くファイルなので、ここからは開かない（ファイルマネージャで確認してね）";
inline constexpr std::string_view openGone = "もう見つからない";
inline constexpr std::string_view cannotOpenItem = "開けなかった（開くアプリが見つからない）";
inline constexpr std::string_view pathNotText = "名前に文字でないバイトがあるので、パスをコピーできない";
inline constexpr std::string_view pathCopied = "パスをコピーした：";
inline constexpr std::string_view pathHasControl = "名前に改行や制御文字があるので、パスをコピーできない";

// Walking one folder again; the result on screen is no longer one walk.
inline constexpr std::string_view cannotRescan = "調べ直せなかった。フォルダが開けるか確認してね";
// Since the scan, a folder on the way from the scanned place down to this one became a link or
// a file, is gone or lies on another device: what is there is not the folder the tree shows.
inline constexpr std::string_view rescanWayChanged =
    "調べ直さなかった：調べた後でフォルダへの道が変わった。もう一度調べてね";
inline constexpr std::string_view rescanned = "調べ直した：";
inline constexpr std::string_view rescanning = "調べ直しています…";
inline constexpr std::string_view partlyRescanned = "・一部調べ直し";

// The status line under the results: "412,345 件・フォルダ 41,001・読めなかった 3件・2.1秒".
inline constexpr std::string_view statusSeparator = "・";
inline constexpr std::string_view entriesUnit = " 件";
inline constexpr std::string_view foldersLabel = "フォルダ ";
inline constexpr std::string_view unreadableLabel = "読めなかった ";
inline constexpr std::string_view unreadableUnit = "件";

// The list of unreadable places.
inline constexpr std::string_view placesTitle = "読めなかった場所";
inline constexpr std::string_view placesCutNote = "最初の1,000件だけを出している";
inline constexpr std::string_view placesUnknown =
    "この記録には、読めなかった場所の一覧がない。もう一度調べると出る";
inline constexpr std::string_view closeLabel = "閉じる";

// The comparison's notes: none to compare with, or the earlier record unreadable.
inline constexpr std::string_view noEarlier =
    "比べられる前の記録がまだない。もう一度調べると、ここに差が出る。";
inline constexpr std::string_view baseUnreadable = "前の記録を開けなかった";
// "date → date　合計 ±size".
inline constexpr std::string_view diffArrow = " → ";
inline constexpr std::string_view diffTotal = "　合計 ";
// After the note, while a folder of the tree on screen was walked again since its record.
inline constexpr std::string_view partlyRescannedNote = "（一部調べ直したので、差は参考）";
// The trend strip's mark of the record on screen once a folder of it was walked again.
inline constexpr std::string_view trendPartial = "いま・一部";

// Questions and their buttons. The Trash question wraps the item's name in 「」.
inline constexpr std::string_view cancelLabel = "やめる";
inline constexpr std::string_view trashQuestionOpen = "「";
inline constexpr std::string_view trashQuestionClose = "」をゴミ箱に入れる？";
inline constexpr std::string_view trashNote =
    "\n\nゴミ箱から戻せる。ゴミ箱を空にするまで、空き容量は増えない。";
inline constexpr std::string_view trashLabel = "ゴミ箱に入れる";
inline constexpr std::string_view deleteQuestion = "この記録を消す？";
inline constexpr std::string_view deleteNote =
    platform("\n\nときろの記録だけが消える。Mac上のファイルは消えない。元には戻せない。",
             "\n\nときろの記録だけが消える。パソコン上のファイルは消えない。元には戻せない。");
inline constexpr std::string_view deleteLabel = "記録を消す";
inline constexpr std::string_view chooseLabel = "調べる";

// The command line: what went wrong, on standard error after "tokiro: ".
inline constexpr std::string_view cannotScanFolder = "調べられなかった";
inline constexpr std::string_view notAFolder = "フォルダではない";
inline constexpr std::string_view cannotWriteOutput = "標準出力に書けなかった";
inline constexpr std::string_view unknownWords = "わからない語：";
inline constexpr std::string_view unknownWordsHint = "。使える語は tokiro --help で出る";
inline constexpr std::string_view scanningProgress = "調べている… ";
// `--import`'s line names the record's place where `--scan`'s names the last folder visited.
inline constexpr std::string_view recordedPlace = "・記録した場所 ";

// The window's own labels, menus and tooltips, and the pieces its composed texts are made of.
inline constexpr std::string_view appName = "ときろ";
inline constexpr std::string_view menuLabel = "メニュー";
inline constexpr std::string_view menuTip = "メニュー（F10）";
inline constexpr std::string_view hideApp = "ときろを隠す";
inline constexpr std::string_view quitApp = "ときろを終了";
inline constexpr std::string_view windowMenu = "ウインドウ";
inline constexpr std::string_view minimizeLabel = "しまう";
inline constexpr std::string_view viewsLabel = "表示";
inline constexpr std::string_view categoriesTab = "種類で見る";
inline constexpr std::string_view foldersTab = "フォルダで見る";
inline constexpr std::string_view differencesTab = "前回との差";
inline constexpr std::string_view recordOf = " の記録";
inline constexpr std::string_view startTitle = "ディスクが何に使われているか調べる";
inline constexpr std::string_view homeOnly = "ホームだけ";
inline constexpr std::string_view chooseFolderLabel = "フォルダを選ぶ…";
inline constexpr std::string_view openLastOpen = "前回の記録を開く（";
inline constexpr std::string_view openLastClose = "）";
inline constexpr std::string_view scanningTitle = "調べています…（数分かかることがある）";
inline constexpr std::string_view recordsLabel = "記録";
inline constexpr std::string_view recordsTip = "前に調べた結果を、調べ直さずに開く（同じ場所は最新5件）";
inline constexpr std::string_view rescanAllLabel = "もう一度調べる";
inline constexpr std::string_view elsewhereLabel = "別の場所…";
inline constexpr std::string_view freeLabel = "空き";
inline constexpr std::string_view unknownFigure = "不明";
inline constexpr std::string_view foreignSpace = "別のパソコンの記録なので、空きも全体の容量もわからない";
inline constexpr std::string_view spaceOf = " のうち ";
inline constexpr std::string_view spaceUsed = " を使用中";
inline constexpr std::string_view inUse = "使用中";
inline constexpr std::string_view pieName = "種類の円グラフ";
inline constexpr std::string_view shareOfWhole = "全体の ";
inline constexpr std::string_view noLargeItems = "1件ずつ出せる大きさ（1MB以上）のものはない";
inline constexpr std::string_view chooseBaseLabel = "比べる記録を選ぶ";
inline constexpr std::string_view automaticBase = "ひとつ前（自動）";
inline constexpr std::string_view backTip = "前のフォルダに戻る（Alt+←）";
inline constexpr std::string_view upTip = "ひとつ上のフォルダへ（Alt+↑）";
inline constexpr std::string_view ringName = "フォルダの輪";
inline constexpr std::string_view selectionHint = "輪の中のファイルを押すと、ここに操作が出る";
inline constexpr std::string_view smallFiles = "小さいファイルなど";
inline constexpr std::string_view partSeparator = "、";

} // namespace tokiro::Wording
