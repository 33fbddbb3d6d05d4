#pragma once
#include "ComPort.h"
#include "DeviceLink.h"
#include "EndSignals.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

// The device link of ventdesk run from a script: the same DeviceLink ticks as the main
// window's, on a timer of its own, through a ComPort. It prints what the window's status
// line would show, except the routine texts of polling; the visit journal hears what a
// Send writes through News(), as in the window. Each step waits, running the event loop, until its
// outcome; a step that fails leaves failure() saying why in the window's words. SIGTERM
// and SIGHUP count as such a failure, so that the command ends as the window's close does.
class ScriptLink final : public LinkView {
public:
    explicit ScriptLink(int port);
    ~ScriptLink() override;

    // Opens the port and polls until the controller answers.
    bool connect();
    // "Get": the controller's settings into the store (the journal hears the arrival).
    bool readSettings();
    // The read before a Send's question: true once DeviceValues hold what the controller
    // holds now; `madeAgainst` is the block the changes were made on (see LinkView).
    bool readForSend(std::vector<int32_t>& madeAgainst);
    // The question was answered OK: the writes go out, and true once the controller has
    // confirmed every one.
    bool sendConfirmed();
    // The question was not answered OK: nothing goes out.
    void cancelSend();
    // Ends the link: the port closes.
    void close();

    const QString& failure() const { return m_failure; }

    void showReceived(int) override {}
    void showStatus(const char* text, StatusColour colour) override;
    void enableTransfer(bool) override {}
    void controlsReadForSend(std::span<const int32_t> madeAgainst) override;

private:
    void tick();
    // Runs the event loop until `done`, a failure, or `timeoutMs`; true for `done`.
    bool waitFor(const std::function<bool()>& done, int timeoutMs);
    void fail(const QString& text);

    int m_port;
    ComPort m_line;
    EndSignals m_endSignals; // a kill ends the command as a failure, the visit journalled to its end
    QTimer m_timer;
    bool m_live = false;
    bool m_settingsRead = false;
    bool m_readForSend = false;
    bool m_echoDue = false;
    bool m_confirmed = false;
    std::vector<int32_t> m_madeAgainst;
    QString m_failure;
};
