#pragma once
#include "Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

// Answers the dialog seam from a script and records every box shown, so that a
// test never waits on a modal dialog. Install it for the lifetime of a test:
//   ScriptedDialogs script;              // installs itself, uninstalls when destroyed
//   script.answers.push_back(false);     // the next question is answered Cancel
//   script.fileChoices.push_back(path);  // the next file dialog gives `path`, as typed
//   script.portChoices.push_back(0);     // the next port list picks its first port
//   script.choices.push_back(1);         // the next askChoice takes its second button
// A question with no scripted answer or choice is answered Cancel; a file dialog with no
// scripted choice is cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    bool askOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;
    void showError(QWidget* parent, const QString& title, const QString& text, const QString& detail = {}) override;
    int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) override;

    std::deque<bool> answers;
    std::deque<int> choices;      // button indices for askChoice; -1 is Cancel
    std::deque<QString> fileChoices;
    std::deque<int> portChoices;  // indices into the list shown; none left: cancelled

    // "title: text" of every question and error, in order.
    QStringList questions;
    // The buttons of every askChoice, in order.
    QList<QStringList> choiceButtons;
    QStringList errors;
    QStringList errorDetails; // the detail of each error, in the same order; empty when it had none
    // The options of every file dialog run, in order, and the folder it started in.
    std::deque<FileDialogOptions> fileDialogs;
    QStringList fileDialogFolders;
    // Every port list shown, and which entry it marked.
    QList<QList<SerialPortEntry>> portLists;
    QList<int> markedPorts;
    // Runs while each question or error box stands, with its "title: text", as if the
    // engineer left it open: a test may wait there for what goes on meanwhile.
    std::function<void(const QString& box)> whileShown;

protected:
    QString runOpenFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;
    QString runSaveFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;

private:
    void stand(const QString& box);
    QString nextFile(const FileDialogOptions& options, const QString& folder);
};
