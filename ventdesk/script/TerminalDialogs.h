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
    // `yes`: --yes was given.
    explicit TerminalDialogs(bool yes) : m_yes(yes) {}
    // While a question waits for its answer, the program goes on (the device link ticks);
    // once `giveUp` says so, the question counts as answered no.
    void setGiveUp(std::function<bool()> giveUp) { m_giveUp = std::move(giveUp); }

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
    std::function<bool()> m_giveUp = [] { return false; };
};

// A line typed at the terminal of standard input, the event loop running while it is
// typed; nothing when standard input is no terminal, it ended, or `giveUp` came first.
std::optional<QString> ReadTerminalLine(const std::function<bool()>& giveUp);
