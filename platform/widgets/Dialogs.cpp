/*
 * Routes the program's message boxes, file dialogs and port list through one installed Dialogs
 * object, the Qt one unless setDialogs() has put another in its place. Choosing a file starts in
 * the folder remembered for its kind, runs the installed object's dialog and remembers the folder
 * of the path chosen. For saving, the default suffix and the question about replacing a file come
 * between those last two steps. The error helpers at the end word file failures and show them
 * through the same object.
 */
#include "Dialogs.h"

#include "PortListDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace {

QtDialogs defaultDialogs;
Dialogs* installed = &defaultDialogs;

// Made at first use, so that it is ready even for a call made while other static objects are being
// set up.
QHash<QString, QString>& folders()
{
    static QHash<QString, QString> byKind;
    return byKind;
}

std::function<void()>& folderListener()
{
    static std::function<void()> listener;
    return listener;
}

// A type is what Windows and the engineer take for one: "CSV", "LOG", "ctl", "png".
bool isFileType(const QString& suffix)
{
    constexpr int LongestType = 5;
    if (suffix.isEmpty() || suffix.size() > LongestType)
        return false;
    bool letter = false;
    for (QChar c : suffix) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
        letter = letter || c.isLetter();
    }
    // Digits alone make no type: "run.12" ends in a number, not in a file type.
    return letter;
}

QString runFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(options.filter));
    dialog.setDefaultSuffix(options.defaultSuffix);
    // Without a folder the dialog is left to start where Qt chooses.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (mode == QFileDialog::AcceptSave && !options.promptOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

Dialogs& dialogs() { return *installed; }

QString FileDialogFolder(const QString& kind) { return kind.isEmpty() ? QString() : folders().value(kind); }

void SetFileDialogFolder(const QString& kind, const QString& folder)
{
    // An unknown kind reads as an empty folder, so setting an empty one for it changes nothing. An
    // unchanged folder does not call the listener.
    if (kind.isEmpty() || folders().value(kind) == folder)
        return;
    folders().insert(kind, folder);
    // Called after the insert, so that the listener already reads the new folder.
    if (folderListener())
        folderListener()();
}

void SetFileDialogFolderListener(std::function<void()> listener) { folderListener() = std::move(listener); }

// Adds the suffix unless the name already ends in a file type, whichever that is: with "CSV",
// "run" becomes "run.CSV" and "run.12" becomes "run.12.CSV", but "run.txt" stays. Only the file
// name is searched for a dot, so one in a folder's name does not count.
QString WithFileType(const QString& path, const QString& suffix)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (suffix.isEmpty() || name.isEmpty() || (dot >= 0 && isFileType(name.mid(dot + 1))))
        return path;
    return path + QLatin1Char('.') + suffix;
}

// "CSV Excel|*.CSV" becomes "CSV Excel (*.CSV)", the form QFileDialog reads.
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // Parts go in pairs of caption and patterns, and a last part without a partner is dropped.
    // "Logs|*.log;*.txt" gives "Logs (*.log *.txt)", as Qt separates patterns by spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    filters << QStringLiteral("All files (*)");
    return filters;
}

namespace {

// The dialog opens where the last file of its kind lay, while that folder is still there.
QString startFolder(const FileDialogOptions& options)
{
    const QString folder = FileDialogFolder(options.kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolderOf(const QString& kind, const QString& path)
{
    SetFileDialogFolder(kind, QFileInfo(path).absolutePath());
}

} // namespace

QString Dialogs::chooseOpenFile(QWidget* parent, const FileDialogOptions& options)
{
    // A cancelled dialog gives an empty path and leaves the remembered folder as it was.
    const QString path = runOpenFileDialog(parent, options, startFolder(options));
    if (!path.isEmpty())
        rememberFolderOf(options.kind, path);
    return path;
}

// Not every platform's dialog adds the default suffix (GTK's does not), and one that does
// asks about replacing the name as typed: the suffix and its question are added here.
QString Dialogs::chooseSaveFile(QWidget* parent, const FileDialogOptions& options)
{
    const QString chosen = runSaveFileDialog(parent, options, startFolder(options));
    if (chosen.isEmpty())
        return {};
    const QString path = WithFileType(chosen, options.defaultSuffix);
    // Asks only where the suffix changed the name, since the dialog's own question was about the
    // name as typed. If "run" was typed and "run.CSV" exists, this is the one question that names
    // the right file. A refusal ends the choice as a cancel does, before the folder is remembered.
    if (path != chosen && options.promptOverwrite && !MayReplaceFiles(parent, {path}, *this))
        return {};
    rememberFolderOf(options.kind, path);
    return path;
}

// One question covers all the files, naming only those that exist; with none there it returns true
// without asking. It goes to the asker passed in, so a save dialog's question is answered by the
// same object that ran the dialog.
bool MayReplaceFiles(QWidget* parent, const QStringList& paths, Dialogs& asker)
{
    QStringList existing;
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            existing << QDir::toNativeSeparators(path);
    if (existing.isEmpty())
        return true;
    const QString text = existing.size() == 1
                             ? QStringLiteral("%1 already exists. Replace it?").arg(existing[0])
                             : QStringLiteral("%1 already exist. Replace them?").arg(existing.join(QStringLiteral(" and ")));
    return asker.askOkCancel(parent, QStringLiteral("Warning"), text);
}

// The replacement is not owned: it must outlive its time as the installed object, or be taken out
// with null, which restores the default.
void setDialogs(Dialogs* replacement) { installed = replacement ? replacement : &defaultDialogs; }

namespace {

void showFileError(QWidget* parent, const char* text, const QString& detail = {})
{
    dialogs().showError(parent, QStringLiteral("ERROR"), QLatin1String(text), detail);
}

// The native path, and the reason under it.
QString writeFailureDetail(const WriteFailure& failure)
{
    // Either part may be missing, and an empty one leaves no blank line.
    QStringList lines;
    if (!failure.path.isEmpty())
        lines << QDir::toNativeSeparators(failure.path);
    if (!failure.reason.isEmpty())
        lines << failure.reason;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ShowCannotWrite(QWidget* parent, const WriteFailure& failure)
{
    showFileError(parent, "Cannot write to file.", writeFailureDetail(failure));
}

void ShowCannotWrite(QWidget* parent) { ShowCannotWrite(parent, TakeWriteFailure()); }

// Returns true only for a loaded file; for the other results the user has been told by the time it
// returns false.
bool LoadedOrSay(QWidget* parent, FileLoad result)
{
    switch (result) {
    case FileLoad::Loaded:
        return true;
    case FileLoad::CannotRead:
        showFileError(parent, "Cannot read file.");
        return false;
    case FileLoad::NotInFormat:
        showFileError(parent, "File not in correct format!");
        return false;
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new result is not handled above.
    return false;
}

bool QtDialogs::askOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Escape and closing the window count as Cancel, so that only a press of OK gives true.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// Returns the position of the pressed button in the captions given, whatever order the platform
// lays the buttons out in: the third caption gives 2.
int QtDialogs::askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> choices;
    for (const QString& caption : buttons)
        choices << box.addButton(caption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter falls on Cancel too, so none of the choices is taken by a stray key.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Cancel was never put in the list, so indexOf() gives -1 for it.
    return static_cast<int>(choices.indexOf(box.clickedButton()));
}

void QtDialogs::showError(QWidget* parent, const QString& title, const QString& text, const QString& detail)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail); // in view at once: the engineer needs it to act
    box.exec();
}

QString QtDialogs::runOpenFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder)
{
    return runFileDialog(parent, options, folder, QFileDialog::AcceptOpen);
}

QString QtDialogs::runSaveFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder)
{
    return runFileDialog(parent, options, folder, QFileDialog::AcceptSave);
}

int QtDialogs::choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked)
{
    PortListDialog dialog(portName, ports, marked, parent);
    // The chosen entry counts only when the dialog was accepted; otherwise the result is -1.
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}
