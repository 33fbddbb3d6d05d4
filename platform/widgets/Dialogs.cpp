#include "Dialogs.h"

#include "PortListDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QtDialogs defaultDialogs;
Dialogs* installed = &defaultDialogs;

// "CSV Excel|*.CSV" becomes "CSV Excel (*.CSV)", the form QFileDialog reads.
QString qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return filters.join(QStringLiteral(";;"));
}

QString runFileDialog(QWidget* parent, const FileDialogOptions& options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(options.filter));
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (mode == QFileDialog::AcceptSave && !options.promptOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

Dialogs& dialogs() { return *installed; }

void setDialogs(Dialogs* replacement) { installed = replacement ? replacement : &defaultDialogs; }

namespace {

void showFileError(QWidget* parent, const char* text)
{
    dialogs().showError(parent, QStringLiteral("ERROR"), QLatin1String(text));
}

} // namespace

void ShowCannotWrite(QWidget* parent) { showFileError(parent, "Cannot write to file."); }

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
    return false;
}

bool QtDialogs::askOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::showError(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::chooseOpenFile(QWidget* parent, const FileDialogOptions& options)
{
    return runFileDialog(parent, options, QFileDialog::AcceptOpen);
}

QString QtDialogs::chooseSaveFile(QWidget* parent, const FileDialogOptions& options)
{
    return runFileDialog(parent, options, QFileDialog::AcceptSave);
}

int QtDialogs::choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked)
{
    PortListDialog dialog(portName, ports, marked, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}
