#pragma once
#include "FileAccess.h"
#include "SerialPortEntry.h"

#include <QList>

#include <QString>

class QWidget;

// The one seam through which both programs ask questions, report errors and let
// the engineer choose files. The programs install QtDialogs; tests install a
// scripted implementation so that no test ever waits on a modal box.
struct FileDialogOptions {
    QString title;
    QString filter;          // "Description|*.ext" pairs, e.g. "CSV Excel|*.CSV"; empty: all files
    QString defaultSuffix;   // appended when the chosen name has no extension; empty: name as typed
    bool promptOverwrite = false;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True only when the answer is OK; Cancel and a dismissed box give false.
    virtual bool askOkCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    // A box with an OK button and no icon.
    virtual void showError(QWidget* parent, const QString& title, const QString& text) = 0;
    // The chosen path, or an empty string when the dialog was cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const FileDialogOptions& options) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const FileDialogOptions& options) = 0;
    // The index of the port chosen from `ports`, or -1 when cancelled. `marked` (or -1)
    // is the one that `portName` ("COM3") names now.
    virtual int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) = 0;
};

// The installed implementation; QtDialogs until setDialogs() installs another.
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr restores QtDialogs.
void setDialogs(Dialogs* replacement);

// A file that could not be written: the box titled "ERROR", "Cannot write to file.".
void ShowCannotWrite(QWidget* parent);
// True when the file was loaded; otherwise the box titled "ERROR" says why
// ("Cannot read file." or "File not in correct format!").
bool LoadedOrSay(QWidget* parent, FileLoad result);

class QtDialogs final : public Dialogs {
public:
    bool askOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    void showError(QWidget* parent, const QString& title, const QString& text) override;
    QString chooseOpenFile(QWidget* parent, const FileDialogOptions& options) override;
    QString chooseSaveFile(QWidget* parent, const FileDialogOptions& options) override;
    int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) override;
};
