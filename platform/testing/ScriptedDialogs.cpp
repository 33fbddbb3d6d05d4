#include "ScriptedDialogs.h"

#include <QFileInfo>

ScriptedDialogs::ScriptedDialogs() { setDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { setDialogs(nullptr); }

bool ScriptedDialogs::askOkCancel(QWidget*, const QString& title, const QString& text)
{
    questions << title + QStringLiteral(": ") + text;
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedDialogs::showError(QWidget*, const QString& title, const QString& text)
{
    errors << title + QStringLiteral(": ") + text;
}

QString ScriptedDialogs::chooseOpenFile(QWidget*, const FileDialogOptions& options) { return nextFile(options); }

QString ScriptedDialogs::chooseSaveFile(QWidget*, const FileDialogOptions& options) { return nextFile(options); }

QString ScriptedDialogs::nextFile(const FileDialogOptions& options)
{
    fileDialogs.push_back(options);
    if (fileChoices.empty())
        return {};
    QString path = fileChoices.front();
    fileChoices.pop_front();
    // As the real dialog does: the default extension goes onto a name without one.
    if (!options.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + options.defaultSuffix;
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
