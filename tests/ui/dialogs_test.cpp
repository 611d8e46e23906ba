/*
 * Checks the confirmation box and the folder and export choosers as Qt shows them: where the
 * chooser starts, whether the dialogs follow the dark or light look, whether columns fit their
 * texts and where Japanese lines break. A modal dialog blocks the call that opens it, so
 * whileShown inspects it from a timer that fires inside the dialog's event loop, then rejects it
 * so that the call returns. The tests need a running QApplication. What must outlive a dialog is
 * copied out while it is open.
 */
#include "support/fixture.h"
#include "tree/paths.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "words/wording.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace tokiro::ui {
namespace {

// Reads startFolder without opening a dialog. The plain file shows that existing is not enough:
// the last choice must still be a folder, or the chooser falls back to home.
TEST(FolderDialog, OpensAtTheFolderChosenLastWhileItExistsElseAtHome) {
    test::TempDir dir;
    const std::string chosen = dir / "chosen";
    test::makeDir(chosen);
    test::writeFile(dir / "file", 1);
    struct Case {
        std::string last;
        std::string expected;
        const char* why;
    } cases[] = {
        {"", Paths::homeDirectory(), "nothing chosen yet"},
        {chosen, chosen, "the last choice"},
        {dir / "gone", Paths::homeDirectory(), "the last choice no longer exists"},
        {dir / "file", Paths::homeDirectory(), "the last choice is no folder now"},
    };
    for (const auto& c : cases) {
        FolderDialogChooser chooser;
        chooser.setLastChosen(c.last);
        EXPECT_EQ(chooser.startFolder(), c.expected) << c.why;
    }
}

// Runs `look` on the modal dialog `open` shows, then closes it.
void whileShown(const std::function<void()>& open, const std::function<void(QDialog&)>& look) {
    // Set before `look` runs, because `look` may itself run the event loop, as the column test
    // does with qWait. The timer then fires again with the dialog still open, and this flag keeps
    // that tick from inspecting it twice.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up find no modal widget and leave the work to a
        // later one.
        if (!dialog || seen) return;
        seen = true;
        look(*dialog);
        // Rejecting ends the blocked call as a cancel, which is why callers expect false or
        // nullopt. An ASSERT that fails in `look` returns from `look` alone, so the dialog still
        // closes and the test does not hang.
        dialog->reject();
    });
    // Must start before `open`, which does not return until the dialog is closed.
    poll.start(20);
    open();
    // Without this, a call that returned without a dialog would skip all the checks in `look` and
    // still pass.
    EXPECT_TRUE(seen) << "no dialog showed";
}

TEST(Dialogs, TheConfirmationAndTheFolderChooserTakeTheWindowsLook) {
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is forced just while the Theme is built, then handed back to the system
        // setting. The dialogs below are still expected to have the forced look, and a failing
        // check cannot leave it set for later tests.
        Theme::setAppearance(dark ? Theme::Appearance::dark : Theme::Appearance::light);
        Theme theme;
        Theme::setAppearance(Theme::Appearance::system);
        // Lightness runs from 0 to 1. Comparing with `dark` lets one line serve both looks: dark
        // needs a background below 0.3 and text above 0.7, light needs the opposite of both. A
        // background of 0.1 passes when dark and fails when light.
        const auto check = [&](const QWidget& w, const char* what) {
            const double window = w.palette().color(QPalette::Window).lightnessF();
            const double text = w.palette().color(QPalette::WindowText).lightnessF();
            EXPECT_EQ(window < 0.3, dark) << what << " background " << window;
            EXPECT_EQ(text > 0.7, dark) << what << " text " << text;
        };

        MessageBoxConfirmation confirmation;
        whileShown(
            [&] {
                EXPECT_FALSE(confirmation.confirm(Alert{"消す？", "元には戻せない。", "やめる", "消す"}));
            },
            [&](QDialog& box) {
                check(box, "confirmation");
                // The label has a palette of its own to ask, so a right colour on the box does not
                // prove a right one on its text.
                if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) check(*label, "its text");
            });
        FolderDialogChooser chooser;
        whileShown([&] { EXPECT_EQ(chooser.chooseFolder("調べる"), std::nullopt); },
                   [&](QDialog& dialog) {
                       check(dialog, "folder chooser");
                       auto* list = dialog.findChild<QAbstractItemView*>();
                       ASSERT_NE(list, nullptr);
                       // Item views paint their background with the Base role, not with Window, so
                       // the check above does not cover the list.
                       EXPECT_EQ(list->palette().color(QPalette::Base).lightnessF() < 0.3, dark)
                           << "its list";
                   });
    }
}

// Every column of the chooser shows its title and its contents whole, the date included.
TEST(Dialogs, TheFileChoosersColumnsAreReadable) {
    test::TempDir dir;
    test::writeFile(dir / "nas-2026-12-20.json", 100);
    FolderDialogChooser chooser;
    chooser.setLastChosen(dir.path());
    whileShown([&] { EXPECT_EQ(chooser.chooseExport(), std::nullopt); },
               [&](QDialog& dialog) {
                   auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                   ASSERT_NE(tree, nullptr);
                   QAbstractItemModel* model = tree->model();
                   const QModelIndex root = tree->rootIndex();
                   // The dialog's model lists folders in the background, so rows arrive after the
                   // dialog is up. Row 0 is read below and has to exist first.
                   ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }));
                   // Lets events queued by the arriving rows be handled before the widths are
                   // measured.
                   QTest::qWait(50);
                   const QFontMetrics metrics(tree->font());
                   // Starts after column 0, which holds the file name.
                   for (int column = 1; column < model->columnCount(root); ++column) {
                       // A hidden column has a width of 0 and would fail against its title.
                       if (tree->isColumnHidden(column)) continue;
                       const QString title = model->headerData(column, Qt::Horizontal).toString();
                       const QString cell = model->index(0, column, root).data().toString();
                       const int width = tree->header()->sectionSize(column);
                       // Titles are measured in the header's font and cells in the tree's, as the
                       // two may differ. The advance is the bare text without padding, so this is
                       // the least width that can show it whole.
                       EXPECT_GE(width, tree->header()->fontMetrics().horizontalAdvance(title))
                           << title.toStdString();
                       EXPECT_GE(width, metrics.horizontalAdvance(cell)) << cell.toStdString();
                   }
               });
}

// Closing punctuation, small kana and the prolonged sound mark may not start a line.
bool closing(QChar c) {
    return QStringLiteral(
               "、。，．・：；？！ー…」』）】〕〉》］｝ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々")
        .contains(c);
}

TEST(Dialogs, TheConfirmationBreaksItsLinesTheJapaneseWay) {
    // Both confirmations, with names and sizes that move the breaks about.
    std::vector<Alert> alerts;
    for (const char* name :
         {"a.bin", "写真", "写真 アルバム", "夏休みの写真", "2024年の夏休みの写真と動画のバックアップ"})
        alerts.push_back(
            {std::string(Wording::trashQuestionOpen) + name + std::string(Wording::trashQuestionClose),
             std::string("~/") + name + "\n12.3 MB" + std::string(Wording::trashNote), "やめる",
             "ゴミ箱に入れる"});
    for (const char* label : {"12/20 15:27　ホーム　60.1 GB", "1/2 09:05　/srv/data　512 バイト"})
        alerts.push_back({std::string(Wording::deleteQuestion), label + std::string(Wording::deleteNote),
                          "やめる", "記録を消す"});
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.message);
        // Holds copies, since the labels may be gone once the dialog has closed and the lines are
        // worked out after that.
        struct Shown {
            QString text;
            QFont font;
            int width;
        };
        std::vector<Shown> shown;
        MessageBoxConfirmation confirmation;
        whileShown([&] { confirmation.confirm(alert); },
                   [&](QDialog& box) {
                       // Qt's own object names for the main and the informative text of a message
                       // box.
                       for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
                           if (auto* label = box.findChild<QLabel*>(name))
                               shown.push_back({label->text(), label->font(), label->contentsRect().width()});
                   });
        // A label that was not found is skipped silently above; two entries prove that both texts
        // get checked.
        ASSERT_EQ(shown.size(), 2u);
        // Every line as the box lays its texts out at the width it gave them.
        for (const auto& [text, font, width] : shown) {
            QStringList lines;
            // QTextLayout lays out one paragraph and does not break at '\n', so the text is split
            // there first.
            for (const QString& paragraph : text.split('\n')) {
                QTextLayout layout(paragraph, font);
                QTextOption option;
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    // Setting the width decides how many characters the line takes, so its start
                    // and length are read after this.
                    line.setLineWidth(width);
                    lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
                }
                layout.endLayout();
                // Keeps a blank line visible to the loop below, which must not treat the line
                // after it as the result of a wrap.
                if (paragraph.isEmpty()) lines.append(QString());
            }
            // The first line follows no break, so checking starts at the second. A line after a
            // single '\n' is checked like a wrapped one.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QString& line = lines[i];
                if (line.isEmpty() || lines[i - 1].isEmpty()) continue;
                EXPECT_FALSE(closing(line.front())) << width << " px: " << line.toStdString();
                // Counts what a reader sees as letters: closing marks and spaces are left out, and
                // a surrogate pair counts once. A last line "す。" gives 1 and fails, "消す。" gives 2
                // and passes.
                qsizetype letters = 0;
                for (QChar c : line)
                    letters += !closing(c) && !c.isSpace() && !c.isLowSurrogate();
                EXPECT_GE(letters, 2)
                    << width << " px: a lone " << line.toStdString() << " in " << text.toStdString();
            }
        }
    }
}

} // namespace
} // namespace tokiro::ui
