#pragma once
#include "Dialogs.h"

#include <functional>
#include <optional>

// The dialog seam of ventdesk run from a script: what a box would say goes to standard
// error, a question goes to standard output and is answered by --yes or by the engineer
// at the terminal. Nothing here ever says yes on its own: without --yes, a standard input
// that is no terminal (a pipe, a file, nothing) answers no, so that no script writes what
// nobody agreed to.
class TerminalDialogs final : public Dialogs {
public:
    // `yes`: --yes was given. `readAnswer` gives a line typed at the terminal; empty when
    // standard input is no terminal (or ended).
    TerminalDialogs(bool yes, std::function<std::optional<QString>()> readAnswer);

    bool askOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    // A question with choices of its own (take values outside their limits, replace other
    // files) has no answer on a command line: it is printed and answered Cancel.
    int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;
    void showError(QWidget* parent, const QString& title, const QString& text, const QString& detail = {}) override;
    int choosePort(QWidget* parent, const QString& portName, const QList<SerialPortEntry>& ports, int marked) override;

protected:
    QString runOpenFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;
    QString runSaveFileDialog(QWidget* parent, const FileDialogOptions& options, const QString& folder) override;

private:
    bool m_yes;
    std::function<std::optional<QString>()> m_readAnswer;
};

// A line typed at the terminal of standard input; nothing when standard input is no
// terminal, or it ended.
std::optional<QString> ReadTerminalLine();
