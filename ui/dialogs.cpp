#include "ui/dialogs.h"

#include "app/revealer.h"
#include "tree/paths.h"
#include "ui/portal_chooser.h"
#include "ui/texts.h"
#include "words/wording.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <sys/stat.h>

namespace tokiro::ui {

bool MessageBoxConfirmation::confirm(const Alert& alert) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(toQString(Wording::appName));
    // The box would break Japanese anywhere, leaving a lone "い。" on a line of its own: it gets
    // lines broken as Japanese is, and labels wide enough to keep them.
    constexpr int textWidth = 340;
    box.setText(Texts::lineBreaking(QString::fromStdString(alert.message), box.font(), textWidth));
    box.setInformativeText(
        Texts::lineBreaking(QString::fromStdString(alert.informative), box.font(), textWidth));
    // A screen reader announces the box by its name: the title alone told it nothing of the
    // question, and Orca reads no description of an alert, so the name holds what it is about.
    // One line: a reader's log, and some readers, take a line break as the end of what is said.
    box.setAccessibleName(QString::fromStdString(alert.message + " " + alert.informative).simplified());
    for (auto* label : box.findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("qt_msgbox_")) && !label->text().isEmpty() &&
            label->pixmap().isNull())
            label->setMinimumWidth(textWidth + 8);
    // The safe answer comes first and is what Return (and Escape, and closing) gives.
    QPushButton* cancel = box.addButton(QString::fromStdString(alert.cancelButton), QMessageBox::RejectRole);
    QPushButton* confirm =
        box.addButton(QString::fromStdString(alert.confirmButton), QMessageBox::DestructiveRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

namespace {
// Qt's own chooser opens too narrow for its Japanese labels and cuts the date column: the
// columns take their contents' width, the name the rest, and the dialog room for them.
void makeReadable(QFileDialog& dialog) {
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(900, 560);
    for (auto* tree : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (auto* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->setMinimumWidth(170);
}
} // namespace

std::optional<std::string> FolderDialogChooser::chooseFolder(const std::string& acceptLabel) {
    // The desktop's own chooser where a portal offers one: its look, its places, its language.
    if (auto chosen = Portal::choose({toQString(Wording::chooseFolderTitle),
                                      QString::fromStdString(acceptLabel),
                                      true,
                                      startFolder(),
                                      {}})) {
        if (*chosen) last_ = **chosen;
        return *chosen;
    }
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The accept label can only be set on Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(acceptLabel));
    dialog.setWindowTitle(toQString(Wording::chooseFolderTitle));
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder())));
    makeReadable(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Keep the file system's bytes: a name that is not UTF-8 must reach the walk unchanged.
    last_ = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return last_;
}

std::optional<std::string> FolderDialogChooser::chooseExport() {
    if (auto chosen = Portal::choose({toQString(Wording::chooseExportTitle),
                                      toQString(Wording::importButton),
                                      false,
                                      startFolder(),
                                      {{toQString(Wording::exportFilter), QStringLiteral("*.json")}}}))
        return *chosen;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters({toQString(Wording::exportFilter), toQString(Wording::allFilesFilter)});
    dialog.setLabelText(QFileDialog::Accept, toQString(Wording::importButton));
    dialog.setWindowTitle(toQString(Wording::chooseExportTitle));
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder())));
    makeReadable(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::string FolderDialogChooser::startFolder() const {
    struct stat st {};
    // Checked at each call, since the folder may have been removed or replaced by a file in the
    // meantime. stat() follows links, so a link to a folder counts as one.
    if (!last_.empty() && ::stat(last_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return last_;
    return Paths::homeDirectory();
}

bool SystemDesktop::open(const std::string& path) {
    // The result tells whether the item could be handed over, not whether the application then
    // managed to show it.
    return QDesktopServices::openUrl(QUrl(fileUri(path)));
}

void SystemDesktop::copy(const std::string& text) {
    // The text is taken as UTF-8; bytes that are not valid UTF-8 turn into replacement characters.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

} // namespace tokiro::ui
