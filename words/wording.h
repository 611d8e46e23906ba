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

// Why an export could not be read, after "読み込めなかった：".
inline constexpr std::string_view importCannotOpen = "ファイルを開けなかった：";
inline constexpr std::string_view importNotAFile = "ふつうのファイルではない";
inline constexpr std::string_view importTooLarge = "ファイルが大きすぎる（1 GB まで）";
inline constexpr std::string_view importCompressed =
    "zstd で圧縮されている。zstd -d で戻してから読み込んでね";
inline constexpr std::string_view importNotAnExport = "ncdu や gdu が書き出したファイルではない";
inline constexpr std::string_view importVersion = "この版の書き出しには対応していない";
inline constexpr std::string_view importMalformed = "ファイルが壊れている";
inline constexpr std::string_view importTruncated = "ファイルが途中で切れている";
inline constexpr std::string_view importTooDeep = "フォルダの入れ子が深すぎる（512 段まで）";
inline constexpr std::string_view importTooMany = "フォルダと大きなファイルが多すぎる（400万件まで）";
inline constexpr std::string_view importBadName = "ファイル名にならない名前が入っている";
inline constexpr std::string_view importBadSize = "大きさの値がおかしい（負の数や大きすぎる数）";
inline constexpr std::string_view importRelativeRoot =
    "いちばん上のフォルダが / で始まるパスではないか、長すぎる";
inline constexpr std::string_view importFutureDate = "書き出した日時が先すぎる（いまから1日先まで）";
inline constexpr std::string_view importCancelled = "やめた";
inline constexpr std::string_view cannotImport = "読み込めなかった：";

// Why the Trash refused a path, and what a failure of unknown cause says.
inline constexpr std::string_view nulInPath = "名前に NUL 文字が入っている";
inline constexpr std::string_view noTrashHere = "この場所にはゴミ箱がない";
inline constexpr std::string_view unknownCause = "原因不明";
// The pickers of a folder and of an export.
inline constexpr std::string_view chooseFolderTitle = "調べるフォルダを選ぶ";
inline constexpr std::string_view exportFilter = "ncdu・gdu の書き出し (*.json)";
inline constexpr std::string_view allFilesFilter = "すべてのファイル (*)";
inline constexpr std::string_view importButton = "読み込む";
inline constexpr std::string_view chooseExportTitle = "読み込む書き出しを選ぶ";
// Without a display, and when the window module cannot be loaded.
inline constexpr std::string_view noDisplay = "ときろ: 画面が見つからない（DISPLAY も WAYLAND_DISPLAY "
                                              "もない）。--scan などのコマンドは画面なしで使える";
inline constexpr std::string_view guiModuleMissing = "ときろ: 画面の部品を読み込めない（%s）: %s\n";
inline constexpr std::string_view guiModuleBroken = "ときろ: 画面の部品が壊れている（%s）\n";
// A comparison that found no change of 10 MB or more.
inline constexpr std::string_view noLargeChanges = "10MB以上の変化はなかった";
// The legend entry of the categories too small to show alone.
inline constexpr std::string_view tinyEntry = "ごく小さい分";
// The trend strip: its title, the marks of the record on screen and its base, an unreadable record.
inline constexpr std::string_view trendTitle = "記録ごとの合計";
inline constexpr std::string_view trendCurrent = "いま";
inline constexpr std::string_view trendBase = "基準";
inline constexpr std::string_view trendUnread = "読めなかった記録";

// The one line of --scan and --import, and the --save-test line.
inline constexpr std::string_view reportTotal = "合計 ";
inline constexpr std::string_view reportUnreadable = "・読めなかった ";
inline constexpr std::string_view reportUnit = "件";
inline constexpr std::string_view lastPlace = "・最後に見た場所 ";
inline constexpr std::string_view saveTestRecord = "記録 ";
inline constexpr std::string_view saveTestTimes = "・保存 %.2f秒・読み込み %.2f秒・合計一致 ";
// The progress line: entries, bytes and the folder, "123件・4 MB・~/x".
inline constexpr std::string_view progressEntries = "件・";
// The self-check: a guard case that failed, "NG: path は true のはず".
inline constexpr std::string_view guardCaseIs = " は ";
inline constexpr std::string_view guardCaseShould = " のはず\n";

// The categories' titles and hints, in declared order.
inline constexpr std::string_view categoryApps = "アプリ";
inline constexpr std::string_view categoryAppsHint = "インストールしたアプリ本体。使っていないものは消せる";
inline constexpr std::string_view categoryPhotos = "写真・画像";
inline constexpr std::string_view categoryPhotosHint = "写真ライブラリと画像ファイル";
inline constexpr std::string_view categoryVideos = "動画";
inline constexpr std::string_view categoryVideosHint = "動画ファイル。1本が大きいので効きやすい";
inline constexpr std::string_view categoryMusic = "音楽・音声";
inline constexpr std::string_view categoryMusicHint = "音楽と録音";
inline constexpr std::string_view categoryDocuments = "書類";
inline constexpr std::string_view categoryDocumentsHint = "PDFやOffice、テキストなど";
inline constexpr std::string_view categoryArchives = "圧縮・インストーラ";
inline constexpr std::string_view categoryArchivesHint =
    "zipやdmg。展開・インストール済みなら要らないことが多い";
inline constexpr std::string_view categoryDev = "開発の部品";
inline constexpr std::string_view categoryDevHint = "node_modulesなど。作り直せるものが多い";
inline constexpr std::string_view categoryCache = "キャッシュ・ログ";
inline constexpr std::string_view categoryCacheHint =
    "一時的な保存。消しても作り直されるが、アプリを終了してから";
inline constexpr std::string_view categoryAppData = "アプリのデータ";
inline constexpr std::string_view categoryAppDataHint = "アプリが保存しているデータ。むやみに消さない";
inline constexpr std::string_view categorySystem = "システム";
inline constexpr std::string_view categorySystemHint =
    platform("macOSが使う場所。触らない", "Linuxが使う場所。触らない");
inline constexpr std::string_view categoryTrash = "ゴミ箱";
inline constexpr std::string_view categoryTrashHint = "空にすると、この分が空く";
inline constexpr std::string_view categoryOther = "その他";
inline constexpr std::string_view categoryOtherHint = "上のどれにも当てはまらないもの";
// The common causes of a failure, before the system's own text in parentheses.
inline constexpr std::string_view failNoSpace = "空き容量が足りない";
inline constexpr std::string_view failNoWrite = "書き込む権限がない";
inline constexpr std::string_view failReadOnly = "読み出し専用の場所";
inline constexpr std::string_view failMissing = "見つからない";
inline constexpr std::string_view failIsFolder = "ファイルではなくフォルダ";
inline constexpr std::string_view failNotFolder = "フォルダのはずのものがフォルダではない";
inline constexpr std::string_view failNoRead = "読む権限がない";
inline constexpr std::string_view failGone = "調べている間に消えた";
inline constexpr std::string_view failTooLong = "パスが長すぎる";
inline constexpr std::string_view failTooManyOpen = "同時に開けるファイルの数が足りない";
inline constexpr std::string_view failIo = "読み出しエラー";
inline constexpr std::string_view failTooDeep = "深すぎるので開かなかった";
// Units of sizes and durations; the formats are printf's.
inline constexpr std::string_view bytesUnit = "バイト";
inline constexpr std::string_view secondsTenths = "%.1f秒";
inline constexpr std::string_view secondsWhole = "%.0f秒";
inline constexpr std::string_view minutesSeconds = "%ld分%02ld秒";
inline constexpr std::string_view hoursMinutes = "%lld時間%02lld分";
// What a record shows for a name no file system holds.
inline constexpr std::string_view invalidName = "（不正な名前）";
// The ring's segment for what is too small to show alone.
inline constexpr std::string_view remainderName = "小さい分";
// The bar's segments beside the categories.
inline constexpr std::string_view outsidePlace = "調べた場所の外";
inline constexpr std::string_view systemRest = platform("macOS本体・読めない分", "Linux本体・読めない分");
inline constexpr std::string_view otherSmallKinds = "ほかの小さい種類";

// The record self-check's lines, printed after "NG: " when one fails, and its verdict.
inline constexpr std::string_view checkSaves = "保存できる";
inline constexpr std::string_view checkNewestFirst = "新しい順";
inline constexpr std::string_view checkOldRemoved = "古いファイルが消える";
inline constexpr std::string_view checkSameTotal = "合計が保存前と同じ";
inline constexpr std::string_view checkUnreadableKept = "読めなかった件数が残る";
inline constexpr std::string_view checkSmallFolded = "小さいフォルダが畳まれる";
inline constexpr std::string_view checkSameCategories = "種類ごとの合計が保存前と同じ";
inline constexpr std::string_view checkOpens = "読み込める";
inline constexpr std::string_view checkDeepestChange = "差はいちばん奥の1件だけ";
inline constexpr std::string_view checkNoChange = "同じなら差なし";
inline constexpr std::string_view checkFivePerPlace = "同じ場所は5件だけ残る（";
inline constexpr std::string_view checkFivePerPlaceClose = "件）";
inline constexpr std::string_view recordCheckOk = "記録の試験 OK\n";
inline constexpr std::string_view recordCheckNg = "記録の試験 NG\n";
// The ring self-check's lines and its verdict.
inline constexpr std::string_view ringCheckA = "aは0〜180度";
inline constexpr std::string_view ringCheckB = "bは180〜324度";
inline constexpr std::string_view ringCheckRest = "残り（小さい分）は324〜360度";
inline constexpr std::string_view ringCheckF = "aの中のfは0〜108度";
inline constexpr std::string_view ringCheckInnerRest = "aの中の残りは144〜180度";
inline constexpr std::string_view ringCheckCenter = "中心";
inline constexpr std::string_view ringCheckHitA = "右上の内側はa";
inline constexpr std::string_view ringCheckHitB = "左下の内側はb";
inline constexpr std::string_view ringCheckHitF = "右上の2層目はf";
inline constexpr std::string_view ringCheckEmptyOuter = "中身のない外側は何もない";
inline constexpr std::string_view ringCheckOutside = "輪の外";
inline constexpr std::string_view ringCheckOk = "輪の試験 OK\n";
inline constexpr std::string_view ringCheckNg = "輪の試験 NG\n";

// Characters a Japanese line may not start with: closing punctuation, small kana, the prolonged
// sound mark (the confirmations break their lines by this).
inline constexpr std::string_view noLineStart = "、。，．・：；？！ー…‥」』）】〕〉》］｝〙〗”’ゝゞヽヾ々〻"
                                                "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ,.:;?!)]}%";

// Copies of the same file: the line while files are read ("同じファイルを探している…　12.3 GB /
// 40.1 GB") and `--duplicates`' summary, such as "同じ中身のファイル 3組・余分なコピー 4件・
// 一つずつ残して消せば 12.3 MB 空く・読めなかった 1件", with the counts that are not zero after it.
inline constexpr std::string_view findingCopies = "同じファイルを探している…　";
inline constexpr std::string_view bytesOfBytes = " / ";
inline constexpr std::string_view copyGroups = "同じ中身のファイル ";
inline constexpr std::string_view groupsUnit = "組";
inline constexpr std::string_view extraCopies = "・余分なコピー ";
inline constexpr std::string_view copiesWouldFree = "・一つずつ残して消せば ";
inline constexpr std::string_view freedUnit = " 空く";
inline constexpr std::string_view copiesUnreadable = "・読めなかった ";
inline constexpr std::string_view copiesChanged = "・読むあいだに変わった ";
inline constexpr std::string_view copiesLinked = "・ほかにも名前があり消しても空かない ";
inline constexpr std::string_view copiesSharingBlocks = "・中身の場所を共有していて消しても空かない ";
inline constexpr std::string_view itemsUnit = "件";

// The command line's usage, as --help prints it and the manual pages are made from.
inline constexpr std::string_view usageText = R"(ときろ：ディスクの容量を何が使っているかを調べる

使い方:
  tokiro
      ウィンドウを開く。ディスク全体・ホーム・選んだフォルダを調べて、
      種類別・フォルダ別・前の記録との差を見せる
  tokiro FOLDER
      ウィンドウを開いて、すぐに FOLDER を調べる
  tokiro FILE.json
      ncdu か gdu が書き出した JSON（ncdu -o、gdu -o）をウィンドウで開く
  tokiro --scan FOLDER [--save-test] [--bytes] [-q] [--exclude PATTERN]... [--exclude-from FILE]...
      FOLDER を調べて、合計・読めなかった数・最後に見た場所を一行で出す。
      --save-test を付けると、一時的な場所に記録を残して開き直し、
      その大きさと時間も出す。--bytes を付けると、合計のバイト数・
      読めなかった数・項目の数・フォルダの数を、タブで区切った一行で出す。
      標準エラーが端末なら途中の様子を出す。-q で出さない。
      --exclude PATTERN に当たる項目は調べず、数えない（何度でも付けられる。
      形は ncdu の --exclude と同じで、パス全体か、どれかの / の後ろからが
      当たれば除く）。--exclude-from FILE は FILE の一行ずつを形にする
  tokiro --export FOLDER FILE [-q] [--exclude PATTERN]... [--exclude-from FILE]...
      FOLDER を調べて、ncdu の JSON の形で FILE に書く（FILE が - なら標準出力）。
      標準エラーが端末なら途中の様子を出す。-q で出さない。
      --exclude と --exclude-from は --scan と同じ。除いた項目は ncdu と同じく
      excluded "pattern" として名前だけ書く
  tokiro --import FILE.json [--bytes]
      ncdu か gdu が書き出した JSON を、ウィンドウを開かずに記録に残して、
      合計・読めなかった数・記録した場所を一行で出す（--bytes は --scan と同じ。
      数えていない項目とフォルダの数は -）
  tokiro --duplicates FOLDER [-q]
      FOLDER の中で中身の同じ 1,000,000 バイト以上のファイルを探し、
      組ごとにパスを一行に一つ、組のあとに空行を出す（jdupes と同じ形）。
      一つ残して消すと空く量の多い組から。ハードリンクは一つのファイルとして
      数える。組の数・余分なコピーの数・空く量は標準エラーに出す。何も変えない。
      標準エラーが端末なら途中の様子を出す。-q で出さない
  tokiro --snapshot FOLDER PNG [--folders] [--tiles] [--light]
      FOLDER を調べて画面の外でウィンドウを描き、1120×780 の PNG に書く。
      --folders でフォルダのタブ、--tiles でフォルダのタブを輪でなくタイルで、
      --light で明るい見た目。ディスプレイはいらない
  tokiro --make-icon FOLDER
      アプリのアイコンを 16〜1024 ピクセルの十枚の PNG にして FOLDER に書く
  tokiro --self-test
      ゴミ箱の守り・記録・輪のグラフの決まりを試し、全部通れば 0 で終わる
  tokiro --help
      この説明を出す（-h でも同じ）
  tokiro --version
      版を出す（-V でも同じ）

語の組み合わせ:
  --self-test はどこにあっても一番に効く。そのあとは --scan、--snapshot、
  --make-icon、--export、--import、--duplicates の順に、最初に当てはまった
  一つだけが動く。
  モードの語のすぐ後ろの語は、--help でもそのモードの引数になる。
  --help と --version はどのモードも当てはまらないときに効き、両方あれば --help。
  ほかの語だけならウィンドウが開く。わからない語があれば、標準エラーにそう出す。

終了ステータス:
  0 はうまくいったとき。1 は調べられなかった、読み込めなかった、
  試験が通らなかった、標準出力に書けなかった、ディスプレイがないとき。
  うまくいかなかったわけは標準エラーに出す。
)";

// The ancestors a deep breadcrumb folds into one crumb.
inline constexpr std::string_view foldedCrumbs = "…";

// The category tab's switch: the doughnut and the rows as shares of the disk or of the place.
inline constexpr std::string_view scannedPlace = "調べた場所";
inline constexpr std::string_view shareOfPlace = "調べた場所の ";
inline constexpr std::string_view basisName = "割合のもと";

// Under the difference list: what it leaves out, so its rows add up to the note's total.
inline constexpr std::string_view leftOutLead = "一覧にない変化：";
inline constexpr std::string_view leftOutCount = "件、";
inline constexpr std::string_view leftOutSum = "合わせて ";
// Feedback that is seen: why an item could not be shown, why a key did nothing.
inline constexpr std::string_view cannotRevealBecause =
    platform("Finderで見せられなかった：", "ファイルマネージャで見せられなかった：");
inline constexpr std::string_view noFileManager =
    platform("Finderが応えなかった", "ファイルマネージャも xdg-open も応えなかった");
inline constexpr std::string_view rescanStopped = "フォルダの調べ直しをやめた";

// The ≡ menu's help: the keys, as the README lists them, and what the program is.
inline constexpr std::string_view keysLabel = "キー操作";
inline constexpr std::string_view keysColumns[] = {"キー", "どこで", "すること"};
struct KeyLine {
    std::string_view keys, where, what;
};
inline constexpr KeyLine keyLines[] = {
    {"Tab, Shift+Tab", "どこでも", "次・前の操作へ（読む順に）"},
    {"Enter, Space", "ボタン・行・区切り", "押したのと同じ。フォルダの行は開き、ファイルの行は選ぶ"},
    {"← →", "タブ・ドーナツ・輪", "となりのタブ・区切りへ"},
    {"↑ ↓", "一覧・種類の行・輪・メニュー", "となりの行・項目へ。輪では ↓ で内側、↑ で外側へ"},
    {"Backspace, Alt+↑", "フォルダのタブ", "親のフォルダへ"},
    {"Alt+←", "フォルダのタブ", "前に見ていたフォルダへ戻る"},
    {"Ctrl+1, Ctrl+2, Ctrl+3", "結果", "種類・フォルダ・差のタブ"},
    {"Delete", "選んでいる行", "ゴミ箱に入れるか聞く（ボタンと同じ守りと確認）"},
    {"Escape", "調べている間・メニュー・一覧",
     "調べるのや、フォルダの調べ直しをやめる。メニューや一覧を閉じる"},
    {"F10, Menu", "どこでも", "≡ のメニューを開く"},
    {"Menu, Shift+F10", "選んでいる行・輪の区切り", "その項目のメニューを開く"},
    {"Return", "はじめの画面", "ディスク全体を調べる"},
    {"Ctrl+O", "どこでも", "ファイルから読み込む"},
    {"Ctrl+W, Ctrl+M, Ctrl+Q", "どこでも", "閉じる・しまう・終了"},
};
inline constexpr std::string_view aboutLabel = "ときろについて";
inline constexpr std::string_view aboutSummary = "ディスクの容量を何が使っているかを調べる";
inline constexpr std::string_view aboutVersion = "版 ";
inline constexpr std::string_view aboutLicence = "MIT ライセンス";
inline constexpr std::string_view aboutRecords = "記録の場所：";

// An import cannot be scanned again: the next export of its place is what compares.
inline constexpr std::string_view noEarlierImport =
    "比べられる前の記録がまだない。同じ場所の新しい書き出しを読み込むと、ここに差が出る。";

// The volumes on the start screen: the list's name, each row's free space as the header counts
// it ("空き 12.3 GB / 500 GB"), the button that reopens its newest record ("12/20 15:30 の記録を
// 開く") and what a screen reader hears of a row ("…、12/20 15:30 の記録").
inline constexpr std::string_view volumesTitle = "ディスク";
inline constexpr std::string_view volumeFree = "空き ";
inline constexpr std::string_view volumeFreeOf = " / ";
inline constexpr std::string_view volumeOpenRecord = " の記録を開く";
inline constexpr std::string_view volumeRecord = " の記録";
inline constexpr std::string_view volumeNameSeparator = "、";
inline constexpr std::string_view volumeScanTip = "このディスクを調べる（Enter）";

// Copies of the same file in the window, and the Trash of several items after one question.
// The question: "3件をゴミ箱に入れる？", the first few paths, "ほか 2件", "合計 12.3 GB". After it:
// "ゴミ箱に入れた：3件（12.3 GB）。入れなかった 1件：a.bin（ここからは消せない）".
inline constexpr std::string_view batchQuestion = "件をゴミ箱に入れる？";
inline constexpr std::string_view batchMoreOpen = "ほか ";
inline constexpr std::string_view batchMoreClose = "件";
inline constexpr std::string_view batchTotal = "合計 ";
inline constexpr std::string_view batchCountClose = "件（";
inline constexpr std::string_view batchNotMoved = "入れなかった ";
inline constexpr std::string_view batchNamesOpen = "件：";
inline constexpr std::string_view batchSeparator = "、";
inline constexpr std::string_view sentenceEnd = "。";
// Short reasons, after a name in such a list.
inline constexpr std::string_view cannotTouchHere = "ここからは消せない";
inline constexpr std::string_view notShownItemShort = "表示中の項目と違う";
// The search in the window: its entry, its list and its choices.
inline constexpr std::string_view findCopiesLabel = "同じファイルを探す";
inline constexpr std::string_view copiesTitle = "同じファイル";
inline constexpr std::string_view copiesOf = "：";
inline constexpr std::string_view copiesPlaceGap = "　";
inline constexpr std::string_view copiesStop = "やめる";
inline constexpr std::string_view copiesStopped = "探すのをやめた";
inline constexpr std::string_view copiesNone = "同じ中身のファイルは見つからなかった";
inline constexpr std::string_view copiesGroupFrees = "空く ";
inline constexpr std::string_view copiesEach = "・1つ ";
inline constexpr std::string_view copiesCount = "つのコピー";
inline constexpr std::string_view keepRuleLabel = "残すもの：";
inline constexpr std::string_view keepOldest = "いちばん古い";
inline constexpr std::string_view keepNewest = "いちばん新しい";
inline constexpr std::string_view keepShortest = "パスがいちばん短い";
inline constexpr std::string_view keepInFolder = "ここにあるもの：";
inline constexpr std::string_view keepMark = "残す";
inline constexpr std::string_view goesMark = "ゴミ箱へ";
inline constexpr std::string_view trashRest = "残りをゴミ箱に入れる";
inline constexpr std::string_view copiesLeft = "この組はそのまま：残す一つのほかはここからは消せない";
inline constexpr std::string_view copiesNotFolder = "フォルダでないので探せない";
inline constexpr std::string_view copiesUnreadableNote = "読めなかったファイル ";
inline constexpr std::string_view copiesChangedNote = "読むあいだに変わったファイル ";
inline constexpr std::string_view copiesLinkedNote = "（ほかにも名前があるので、消しても空かない）";
// Several rows picked at once, in the selection panel: "3個を選んでいる".
inline constexpr std::string_view pickedUnit = "個を選んでいる";
inline constexpr std::string_view copiesSharedNote = "（中身の場所を共有しているので、消しても空かない）";

// The folder list's columns and the list of the largest files below a folder.
// When an item last changed: within the last 30 days how long ago, else its date.
inline constexpr std::string_view changedJustNow = "たった今";
inline constexpr std::string_view changedMinutesAgo = "%lld分前";
inline constexpr std::string_view changedHoursAgo = "%lld時間前";
inline constexpr std::string_view changedDaysAgo = "%lld日前";
inline constexpr std::string_view changedDate = "%04d/%02d/%02d";
// A count or a time that nobody kept (a record or an export from before).
inline constexpr std::string_view notKnown = "—";
inline constexpr std::string_view columnName = "名前";
inline constexpr std::string_view columnSize = "大きさ";
inline constexpr std::string_view columnFiles = "ファイル数";
inline constexpr std::string_view columnChanged = "最終変更";
inline constexpr std::string_view columnsName = "並べ替え";
// What a column header says of the order it gives, for a screen reader.
inline constexpr std::string_view sortedAscending = "（昇順）";
inline constexpr std::string_view sortedDescending = "（降順）";
inline constexpr std::string_view filesCount = "%sファイル";
// The list of the largest files below a folder, narrowed to those untouched for a while.
inline constexpr std::string_view largestMenu = "大きいファイルを探す…";
inline constexpr std::string_view largestTitle = "「%s」の中の大きいファイル";
inline constexpr std::string_view ageAll = "すべて";
inline constexpr std::string_view ageOneMonth = "1か月以上前";
inline constexpr std::string_view ageSixMonths = "6か月以上前";
inline constexpr std::string_view ageOneYear = "1年以上前";
inline constexpr std::string_view ageName = "変更した時期";
inline constexpr std::string_view unlistedCount =
    "1 MB 以下のファイル %s件は、フォルダの合計にだけ数えていて、ここには出ない。";
inline constexpr std::string_view unlistedSome =
    "1 MB 以下のファイルは、フォルダの合計にだけ数えていて、ここには出ない。";
inline constexpr std::string_view untimedLeftOut = "いつ変えたか記録のないファイルも出ない。";
inline constexpr std::string_view noLargeFiles = "当てはまる大きいファイルはない";

// Leaving names and paths out of a walk, and finding an item by its name.
// The command line: "--exclude PATTERN" and "--exclude-from FILE" of --scan and --export.
inline constexpr std::string_view cannotReadExclusions = "除外の一覧を読めなかった";
inline constexpr std::string_view exclusionWithoutValue = "--exclude と --exclude-from には、あとに値がいる";
// The scan report's line and the status line under the results: "・除外 12件".
inline constexpr std::string_view reportExcluded = "・除外 ";
inline constexpr std::string_view excludedLabel = "除外 ";
// A comparison of two records walked with different patterns, above the list.
inline constexpr std::string_view exclusionsDiffer =
    "二つの記録で除外の決まりが違うので、差には除外の違いも入っている";
// The settings window (≡ → "設定…", Ctrl+,).
inline constexpr std::string_view settingsMenu = "設定…";
inline constexpr std::string_view settingsTitle = "設定";
inline constexpr std::string_view exclusionsHeading = "調べないもの";
inline constexpr std::string_view exclusionsHint =
    "名前かパスの形（ncdu の --exclude と同じ）。*.iso、node_modules、/srv/cache "
    "など。次に調べるときから効く";
inline constexpr std::string_view exclusionField = "除外する形";
inline constexpr std::string_view exclusionAdd = "加える";
inline constexpr std::string_view exclusionRemove = "外す";
inline constexpr std::string_view exclusionsNone = "まだ何もない";
inline constexpr std::string_view cannotSaveSettings = "設定を残せなかった：";
// Search by name (Ctrl+F).
inline constexpr std::string_view searchField = "名前で探す";
inline constexpr std::string_view searchPlaceholder = "名前の一部";
inline constexpr std::string_view searchNone = "見つからない";
inline constexpr std::string_view searchIndexing = "名前を集めています…";
inline constexpr std::string_view searchCut = "大きい順に最初の 200 件";
// The Trash question of a folder of a walk that left entries out: what it left out inside goes
// along, uncounted.
inline constexpr std::string_view trashTakesLeftOut =
    "\n除外して数えなかったものが中にあれば、それも一緒にゴミ箱に入る。";

// The folder tab's tiles beside its ring: the switch between the two and the tiles' own names.
inline constexpr std::string_view ringChoice = "輪";
inline constexpr std::string_view tilesChoice = "タイル";
inline constexpr std::string_view chartChoiceName = "フォルダの見せ方";
inline constexpr std::string_view tilesName = "フォルダのタイル";
inline constexpr std::string_view tilesSelectionHint =
    "タイルを押すと、ここに操作が出る（二度押すとフォルダに入る）";

} // namespace tokiro::Wording
