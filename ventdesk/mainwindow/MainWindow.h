#pragma once
#include "PortStateLabel.h"
#include "SerialPorts.h"
#include "ValueNews.h"
#include "Version.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CachedPanelStyle;
class ChangesWindow;
class PageControl;
class QCheckBox;
class QTreeWidget;
class QColor;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TextColourButton;
class ControllerFinder;
struct PortTried;
class TypedChoiceBox;
class TypedValueEdit;
class LinkView;
class PortController;
class ReceiveBar;
class SerialLine;
class UpDown;

// The main window of ventdesk: port group, status line, the eight large buttons
// and the twenty menu pages. It owns the value store's view and the device link's
// timer; closing it ends the program.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // Uses `port` (taking ownership) in place of the PC's serial port when given.
    explicit TForm1(SerialLine* port = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // What closing would lose elsewhere (a recorded log): FormCloseQuery closes only
    // when `check` says so, asked with this window as the parent of its questions.
    void setCloseCheck(std::function<bool(QWidget*)> check);
    // Where the eight large buttons stand on the desktop: the other windows rather leave
    // them visible.
    QRect buttonsArea() const;

    // Window events, as the window system raises them.
    void FormShow();
    bool FormCloseQuery();
    // Writes the departure, stops the link and closes the port; once, however the program ends.
    void FormClose();

    // Commands of the large buttons and the page control.
    void BitBtnHaalClick();
    void BitBtnZendClick();
    void BitBtnVelumoClick();
    void BitBtnLogClick();
    void BitBtnGraphClick();
    void PageControl1Change();
    void BitBtnSaveClick();
    void BitBtnLoadClick();
    void BitBtnExcelClick();

    // The serial port and the device link.
    void EditComNrChange();
    // "Find": tries each serial port for the controller, on the link's ticks while the link
    // rests, and ties the number to the first that answers; says what it tried once the
    // link polls again.
    void ButtonFindClick();
    void ApdComPort1TriggerAvail(const QByteArray& bytes);
    void Timer1Timer();
    // The link read the control block for a "Send" (DeviceLink's controlsReadForSend):
    // its question is put once the tick is over.
    void ControlsReadForSend(std::span<const int32_t> madeAgainst);
    // The control block is no longer known (ControlBlockKnown is 0): LabelReadAgain says
    // why until ControlBlockStored.
    void ControlBlockForgotten(ForgetReason reason);
    // Get or Load made the control block known again: LabelReadAgain goes.
    void ControlBlockStored();
    // The status panel's second line while LabelReadAgain does not stand: what the
    // journal says (since the last visit); empty hides it.
    void ShowVisitNotice(const QString& text, const QColor& colour);
    // "Which unit is this?" in the status panel with the button that keeps `previous`, the
    // name given before the device changed; an empty name takes both away.
    void ShowUnitQuestion(const QString& previous);
    // A journal that cannot be written or was set aside: in the status panel and a box.
    void ShowJournalProblem(const QString& text);
    // The status line's text and colour, as the link reports them.
    void ShowStatus(const QString& text, const QColor& colour);
    // How the fleet stands: on the second line when nothing else stands there; a journal
    // changed on the server (`warning`) before the visit's notice, in red.
    void ShowFleetStanding(const QString& text, bool warning);
    // Shows the visit's notice again from what the journal and the fleet know (set at start).
    std::function<void()> RefreshVisitNotice = [] {};
    void BitBtnJournalClick();
    void ButtonChangesClick();
    // The working values changed, or what they are compared with: the count of changes,
    // the Changes window and the search's matches follow.
    void RefreshChanges();
    // True when no setting waits to be sent, or the engineer answers OK to "3 changed
    // settings were not sent to Ventrova XL." and `question` ("Close all the same?").
    bool mayGiveUpChanges(const QString& question);


    // "Communication port"
    QGroupBox* GroupBox1;
    QLineEdit* EditComNr;
    UpDown* UpDown1;
    QToolButton* ButtonPorts; // "…": the list of serial ports
    QToolButton* ButtonFind;
    PortStateLabel* LabelComOpen;
    QLabel* Label7;
    ReceiveBar* ProgressBarRec;
    // Status line
    QFrame* Panel1;
    QLabel* LabelInfo;
    QLabel* LabelReadAgain; // under LabelInfo, shown only while the settings are forgotten
    QLabel* LabelVisitNotice; // in the same place otherwise: since the last visit, the journal's trouble
    QLabel* LabelFleet;       // in the same place again: how the fleet stands
    QToolButton* ButtonKeepUnit; // beside it while the journal asks which unit this is
    // Large buttons
    QPushButton* BitBtnHaal;   // "Get"
    QPushButton* BitBtnZend;   // "Send"
    QPushButton* BitBtnVelumo; // "Overview"
    TextColourButton* BitBtnLog; // its caption blinks while the Log window records
    QPushButton* BitBtnLoad;
    QPushButton* BitBtnSave;
    QPushButton* BitBtnGraph;
    QPushButton* BitBtnExcel;
    QPushButton* BitBtnJournal; // the Visit window
    // Menu pages; ScrollBoxes[i] is the scroll box of page i in tab order.
    PageControl* PageControl1;
    QList<QWidget*> TabSheets;
    QList<QScrollArea*> ScrollBoxes;
    // Between the tabs and the pages: the search, "Changed only", and how many changes.
    QWidget* BarSearch;
    QLineEdit* EditSearch;
    QCheckBox* CheckChangedOnly;
    QPushButton* ButtonChanges; // "Changes: 3": opens FormChanges
    QTreeWidget* ListMatches;   // over the pages while a search finds rows
    ChangesWindow* FormChanges;
    // Floating editing panel, hidden until a value field is entered.
    QFrame* PanelEdit;
    QPushButton* ButtonEditPPP; // "+++"
    QPushButton* ButtonEditPP;
    QPushButton* ButtonEditP;
    QPushButton* ButtonEditMMM; // "- - -"
    QPushButton* ButtonEditMM;
    QPushButton* ButtonEditM;
    QPushButton* ButtonXEdit;   // "X"
    TypedValueEdit* EditEditValue;  // the value typed as the row shows it
    TypedChoiceBox* ComboEditValue; // in its place for a choice row
    QPushButton* ButtonEditDefault; // "Default": the row's factory value
    QLabel* LabelEditLimits;    // the row's limits and step, under the buttons
    QLabel* LabelEditDefault;   // the row's factory value
    QLabel* LabelEditAtLimit;   // after a step that ends at a limit, until the next step
    QLabel* LabelEditRefused;   // why a typed value was not taken, until the next change
    QTimer* Timer1;
    // The style of the page fields and the port number, whose panels are drawn once and copied.
    CachedPanelStyle* CachedPanels;
    // The port behind the number: its line, the "…" list, "Open"/"Closed", the 2 s retry.
    PortController* PortControl;
    SerialLine* ApdComPort1; // PortControl's line: 9600 baud, 8N1
    // The ports that "Find" tries, in order: the system's (tests give their own).
    std::function<QList<SerialPortEntry>()> findPorts = KnownSerialPorts;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The control block goes to the controller or into a file only while it is known
    // (ControlBlockKnown); otherwise the engineer reads `refusal` and false is returned.
    bool controlBlockKnownOrSay(const char* refusal);
    // The question of a "Send" over what the controller holds now, and the writes on OK.
    void askSendAfterRead();
    // Find's side of the tick, true when the search ended in it: the link goes on in the
    // same tick, and the number is tied and the box shown after it, so that no question or
    // box holds the link.
    bool findTick();
    void endFind();
    void reportFind(const QList<PortTried>& tried, qint64 tookMs);
    // What the engineer must not touch while Find uses the line: the number, the list,
    // Find itself, "Get" and "Send".
    void holdPortForFind(bool held);

    // LabelReadAgain, else LabelVisitNotice when it has a text, under LabelInfo.
    void placeSecondLine();
    void fitStatusTexts(QLabel* second, bool questionWithButton);
    void createPortGroup();
    void createStatusLine();
    void createLargeButtons();
    void createPages();
    void createSearchBar();
    void createEditPanel();
    void connectCommands();
    void createDeviceLink(SerialLine* port);

    // Disables "Get" and "Send" and gives the keyboard back to m_lastFocus.
    void disableTransfers();
    // The keyboard to `back`, where it still can take it; a value field without its panel.
    void focusBack(QWidget* back);

    bool m_shown = false;
    QPointer<QWidget> m_lastFocus; // the control that last had the keyboard, other than Get and Send
    bool m_closed = false; // FormClose has run
    std::unique_ptr<LinkView> m_linkView;
    bool m_sendQuestionDue = false;
    std::vector<int32_t> m_madeAgainst; // of the Send whose question is due
    std::unique_ptr<ControllerFinder> m_finder; // while Find searches
    bool m_openBeforeFind = false;
    QPointer<QWidget> m_focusAfterFind; // where the keyboard went from Find, when it was there
    QElapsedTimer m_findClock; // how long the search took
    std::function<bool(QWidget*)> m_closeCheck;
};

extern TForm1* Form1;

// The main window's caption, and the application's name, by which the desktop groups and
// names the program (WM_CLASS, Qt's leader window) and which heads the error boxes of its
// start: one version for all of them.
inline constexpr const char* MainWindowCaption = VentdeskTitle;
inline constexpr const char* ApplicationTitle = VentdeskTitle;
// "Send", "Save" and "EXCEL" refuse a control block that was neither read nor loaded.
// The status line while Find searches.
inline constexpr char SearchingText[] = "Searching for the controller…";
inline constexpr char SendBeforeGetText[] = "Read the settings with Get before sending.";
inline constexpr char SaveBeforeGetText[] = "Read the settings with Get before saving.";
inline constexpr char ExportBeforeGetText[] = "Read the settings with Get before exporting.";
// The status line's second line while the settings are forgotten, for each reason.
inline constexpr char ReadAgainText[] = "Link was lost: read the settings again with Get before sending.";
inline constexpr char PortChangedText[] = "Port changed: read the settings again with Get before sending.";
inline constexpr char WrongEchoReadAgainText[] =
    "Ventrova XL confirmed other values than sent: read them again with Get.";
