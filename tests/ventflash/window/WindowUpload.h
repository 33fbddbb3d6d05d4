#pragma once
#include "BootProtocol.h"
#include "PortChoice.h"
#include "UploaderWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <tuple>

// What the window showed at the end of an upload.
struct WindowUpload {
    QStringList log;        // the action log
    QString progressText;   // the line beneath the progress bar
    int progressValue = 0;
    int progressMaximum = 0;
    QString title;
    QStringList titles;     // every window title shown while it ran
};

// Runs a whole upload of `hexPath` through the window on port `port`, as the engineer
// would: choose the port, name the file, press the upload button, wait for the end. The
// wait has no deadline of its own, as load may slow a long upload down; it gives up once
// `stallMs` pass without progress (the bar, its text and the action log stand still).
// The settings file goes to `settingsPath`. A window left hidden does the same without
// painting every line of the logs, which long uploads need to stay short.
// The rate and the read-back are chosen in the window, as the engineer would.
enum class WindowShown { Yes, No };
struct UploadChoices {
    int baud = 19200;
    bool verify = true;
};
inline WindowUpload uploadThroughWindow(int port, const QString& hexPath, const QString& settingsPath,
                                        WindowShown shown = WindowShown::Yes, int stallMs = 30000,
                                        UploadChoices choices = {})
{
    ActivePort = 0;
    ActiveBaud = DefaultBaudRate;
    TForm1 window;
    window.setSettingsPath(settingsPath);
    if (shown == WindowShown::Yes)
        window.show();
    auto* baud = window.findChild<QComboBox*>(QStringLiteral("ComboBoxBaud"));
    baud->setCurrentIndex(baud->findText(QString::number(choices.baud)));
    window.findChild<QCheckBox*>(QStringLiteral("CheckBoxVerify"))->setChecked(choices.verify);
    WindowUpload result;
    QObject::connect(&window, &QWidget::windowTitleChanged, [&result](const QString& title) { result.titles << title; });
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(port);
    window.Timer1Timer(); // opens the port now rather than at the next tick
    window.findChild<QLineEdit*>(QStringLiteral("EditFileName"))->setText(hexPath);
    window.findChild<QPushButton*>(QStringLiteral("ButtonDownload"))->click();
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto ended = [] { return !UploadRunning(); }; // done, timed out, or refused at the start
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBarUpload"));
    auto* text = window.findChild<QLabel*>(QStringLiteral("LabelProgress"));
    auto progress = [&] { return std::make_tuple(bar->value(), text->text(), memo->blockCount()); };
    // Events are handled as they come (the window's 10 ms timer wakes the loop): a
    // QTRY_ loop would sleep 10 ms between its looks and slow every ACK down.
    QDeadlineTimer stalled(stallMs);
    for (auto last = progress(); !ended() && !stalled.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (const auto now = progress(); now != last) {
            last = now;
            stalled.setRemainingTime(stallMs);
        }
    }
    [&] { QVERIFY2(ended(), qPrintable(QStringLiteral("the upload made no progress for %1 s").arg(stallMs / 1000))); }();
    // The display follows the exchange at its own pace: the choices that an upload locks
    // come free in the same refresh that shows how it ended.
    [&] { QTRY_VERIFY2(baud->isEnabled(), "the display did not show the upload's end"); }();
    result.log = memo->toPlainText().split(QLatin1Char('\n'));
    result.progressText = text->text();
    result.progressValue = bar->value();
    result.progressMaximum = bar->maximum();
    result.title = window.windowTitle();
    window.close();
    return result;
}
