#pragma once
#include "FileAccess.h"
#include "SerialPortEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The one seam through which both programs ask questions, report errors and let
// the engineer choose files. The programs install QtDialogs; tests install a
// scripted implementation so that no test ever waits on a modal box.
struct FileDialogOptions {
    QString title;
    QString filter;          // "Description|*.ext" pairs, e.g. "CSV Excel|*.CSV"; "All files" follows them
    QString defaultSuffix;   // appended when the chosen name has no type; empty: name as typed
    bool promptOverwrite = false;
    QString kind;            // the kind of file ("logs"): dialogs of one kind start in one folder
};

// The folder that the last file chosen of `kind` lay in; empty when none was chosen
// (or `kind` is empty). A program may fill it from what it remembered of an earlier run.
QString FileDialogFolder(const QString& kind);
void SetFileDialogFolder(const QString& kind, const QString& folder);
// Called whenever a kind's folder changes (a file chosen in another folder); empty: nobody.
void SetFileDialogFolderListener(std::function<void()> listener);
// `path` with ".suffix" added when its file name has no type: nothing after a last dot
// that is one to five letters and digits with a letter among them ("visit 16.12" has none).
QString WithFileType(const QString& path, const QString& suffix);
// The dialog's filters as QFileDialog takes them: the given types, then "All files (*)".
QStringList NameFilters(const QString& filter);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True only when the answer is OK; Cancel and a dismissed box give false.
    virtual bool askOkCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with its own buttons (captions with "&" mnemonics) and Cancel last, the
    // default: the index of the button chosen, or -1 for Cancel and a dismissed box.
    virtual int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) = 0;
    // A box with an OK button and no icon; `detail`, when given, stands under the text
    // (which file, and why).
    virtual void showError(QWidget* parent, const QString& title, const QString& text, const QString& detail = {}) = 0;
    // The chosen path, or an empty string when the dialog was cancelled. The dialog starts
    // in the folder of the last file of the same kind. A saved name typed without a type gets
    // the default suffix, and when that names a file that exists and the options ask before
    // replacing one, a question titled "Warning" asks (whatever the dialog itself asked
    // about the name as typed); Cancel cancels.
    QString chooseOpenFile(QWidget* parent, const FileDialogOptions& options);
    QString chooseSaveFile(QWidget* parent, const FileDialogOptions& options);
    // The index of the port chosen from `ports`, or -1 when cancelled. `marked` (or -1)
    // is the one that `portName` ("COM3") names now.
    virtual int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) = 0;

protected:
    // The file dialogs themselves, starting in `folder` (empty: where the platform starts
    // them): the path as the dialog gives it, or empty when cancelled.
    virtual QString runOpenFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) = 0;
    virtual QString runSaveFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) = 0;
};

// The installed implementation; QtDialogs until setDialogs() installs another.
Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr restores QtDialogs.
void setDialogs(Dialogs* replacement);

// Whether the files among `paths` that exist may be replaced: true when none does, else the
// question titled "Warning" that names them ("… already exists. Replace it?"), put by
// `asker`, answered OK.
class Dialogs;
bool MayReplaceFiles(QWidget* parent, const QStringList& paths, Dialogs& asker);

// A file that could not be written: the box titled "ERROR", "Cannot write to file.", with
// the file's path and the system's reason as its detail: those of `failure`, or of the
// failure of WriteFileSafely that is pending.
void ShowCannotWrite(QWidget* parent, const WriteFailure& failure);
void ShowCannotWrite(QWidget* parent);
// True when the file was loaded; otherwise the box titled "ERROR" says why
// ("Cannot read file." or "File not in correct format!").
bool LoadedOrSay(QWidget* parent, FileLoad result);

class QtDialogs final : public Dialogs {
public:
    bool askOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;
    void showError(QWidget* parent, const QString& title, const QString& text, const QString& detail = {}) override;
    int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) override;

protected:
    QString runOpenFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;
    QString runSaveFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;
};
