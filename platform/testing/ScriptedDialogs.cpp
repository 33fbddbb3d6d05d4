/*
 * Takes the place of the real dialogs from construction to destruction. Each box records what it
 * was given, and one that wants an answer then takes it from the front of the queue for its kind,
 * so answers are used in the order they were pushed. An empty queue counts as a cancel.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() { setDialogs(this); }

// Null puts the default dialogs back, not a script installed before this one.
ScriptedDialogs::~ScriptedDialogs() { setDialogs(nullptr); }

void ScriptedDialogs::stand(const QString& box)
{
    if (whileShown)
        whileShown(box);
}

bool ScriptedDialogs::askOkCancel(QWidget*, const QString& title, const QString& text)
{
    questions << title + QStringLiteral(": ") + text;
    // Runs before the queue is looked at, so that whileShown can still push the answer to this
    // very question.
    stand(questions.last());
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedDialogs::askChoice(QWidget*, const QString& title, const QString& text, const QStringList& buttons)
{
    questions << title + QStringLiteral(": ") + text;
    choiceButtons << buttons;
    stand(questions.last());
    if (choices.empty())
        return -1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
}

void ScriptedDialogs::showError(QWidget*, const QString& title, const QString& text, const QString& detail)
{
    errors << title + QStringLiteral(": ") + text;
    errorDetails << detail;
    stand(errors.last());
}

QString ScriptedDialogs::runOpenFileDialog(QWidget*, const FileDialogOptions& options, const QString& folder)
{
    return nextFile(options, folder);
}

QString ScriptedDialogs::runSaveFileDialog(QWidget*, const FileDialogOptions& options, const QString& folder)
{
    return nextFile(options, folder);
}

// Open and save dialogs share one queue of paths, and whileShown runs for neither.
QString ScriptedDialogs::nextFile(const FileDialogOptions& options, const QString& folder)
{
    fileDialogs.push_back(options);
    fileDialogFolders << folder;
    if (fileChoices.empty())
        return {};
    const QString path = fileChoices.front();
    fileChoices.pop_front();
    return path;
}

int ScriptedDialogs::choosePort(QWidget*, const QString&, const QList<SerialPortEntry>& ports, int marked)
{
    portLists.append(ports);
    markedPorts.append(marked);
    if (portChoices.empty())
        return -1;
    const int choice = portChoices.front();
    portChoices.pop_front();
    return choice;
}
