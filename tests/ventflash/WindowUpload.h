#pragma once
#include "UploaderWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Runs a whole upload of `hexPath` through the window on port `port`, as the engineer
// would: choose the port, name the file, press the upload button, wait for the end.
// Returns the action log. The settings file goes to `settingsPath`.
inline QStringList uploadThroughWindow(int port, const QString& hexPath, const QString& settingsPath)
{
    ActivePort = 0;
    TForm1 window;
    window.setSettingsPath(settingsPath);
    window.show();
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(port);
    window.Timer1Timer(); // opens the port now rather than at the next tick
    window.findChild<QLineEdit*>(QStringLiteral("EditFileName"))->setText(hexPath);
    window.findChild<QPushButton*>(QStringLiteral("ButtonDownload"))->click();
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto ended = [memo] {
        const QString text = memo->toPlainText();
        return text.contains(QStringLiteral("PROGRAMMING READY ")) || text.contains(QStringLiteral("!! "));
    };
    [&] { QTRY_VERIFY_WITH_TIMEOUT(ended(), 60000); }();
    window.close();
    return memo->toPlainText().split(QLatin1Char('\n'));
}
