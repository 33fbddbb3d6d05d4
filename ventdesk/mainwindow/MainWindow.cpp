/*
 * Builds the main window and keeps its status panel, pages, search bar and editing panel in step
 * with what other code reports. The constructor creates the parts in an order that each next part
 * relies on, connects the commands, and starts the link's timer last. The Show functions only
 * store a text and a colour in a label; placeSecondLine then decides from the labels themselves
 * which message gets the panel's one second line, and fitStatusTexts sizes what is shown. The
 * first show event builds the parameter pages. Closing asks about changes not sent, then ends the
 * visit, stops the timer and closes the port.
 */
#include "MainWindow.h"

#include "CachedPanelStyle.h"
#include "ChangeList.h"
#include "ChangesWindow.h"
#include "ClassicFont.h"
#include "ComPort.h"
#include "ControllerFinder.h"
#include "PortController.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "EditPanel.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParameterPages.h"
#include "RowSearch.h"
#include "PortPicker.h"
#include "PortStateLabel.h"
#include "ReceiveBar.h"
#include "ScreenFit.h"
#include "StatusFit.h"
#include "TextColourButton.h"
#include "UpDown.h"
#include "ValueStore.h"
#include "VisitJournal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <utility>

// The destructor sets this back to null when it points at the window being destroyed, so a null
// check by a later user still holds.
TForm1* Form1 = nullptr;

namespace {

#ifdef Q_OS_WIN
constexpr int HighestPortNumber = HighestWindowsPortNumber;
#else
// The upper end of the port number's range in createPortGroup; the lower end is 1.
constexpr int HighestPortNumber = 16;
#endif
constexpr int LabelInfoTop = 8;              // in the status panel, centred
// The status panel's texts: as wide as the panel inside, in sizes that a text gives up,
// down to a smallest one, before it breaks into two lines.
constexpr int PanelTextWidth = 393;
// With LabelInfoTop this centres a lone status text: 8 above, 28 for the text and 8 below make the
// panel's 44.
constexpr int InfoHeight = 28;
constexpr int InfoPixels = 21;
constexpr int InfoSmallestPixels = 11;
// The second line ends at 28 + 14 = 42, two pixels short of the panel's height, which leaves its
// frame free.
constexpr int SecondLineTop = 28;
constexpr int SecondLineHeight = 14;
constexpr int SecondLinesHeight = 24; // two lines of the smallest size, under a smaller first line
constexpr int SecondSmallestPixels = 9;

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel geometry
// whatever the screen's resolution setting.
QFont arialBold(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Sets both roles because labels draw their text with WindowText and push buttons with ButtonText.
// The rest of the widget's palette stays as it was.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The button's class is a parameter so that the Log button can be a TextColourButton and still
// share the look of the others. The parent owns the button, so callers need not delete it.
template <class Button = QPushButton>
Button* largeButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap picture,
                    const QRect& place)
{
    auto* button = new Button(parent->style()->standardIcon(picture), caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(arialBold(16));
    button->setIconSize(QSize(32, 32));
    button->setGeometry(place);
    return button;
}

QPushButton* stepButton(QWidget* panel, const char* name, const QString& caption, const QRect& place)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFocusPolicy(Qt::NoFocus); // a click must not take the focus from the value field
    return button;
}

} // namespace

// CustomizeWindowHint turns off the default title bar, so only the hints listed here appear: there
// is no maximise button, which suits the fixed size.
TForm1::TForm1(SerialLine* port, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String(MainWindowCaption));
    setFont(ClassicFont(8));
    setFixedSize(712, 615);
    move(632, 204);

    // Made before createPortGroup, which gives it to the port number's field. QWidget::setStyle
    // does not take ownership of a style, so the window is made its parent to have it deleted.
    CachedPanels = new CachedPanelStyle;
    CachedPanels->setParent(this);
    createPortGroup();
    createStatusLine();
    createLargeButtons();
    // The pages come before the search bar, which takes its width from PageControl1 and is placed
    // in it.
    createPages();
    createSearchBar();
    createEditPanel();
    // Only now do all the buttons, fields and FormChanges exist; connecting earlier would use
    // pointers that are not set yet.
    connectCommands();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(LinkTickMs);
    createDeviceLink(port);
    // Started after createDeviceLink, so that no tick comes before the link is there.
    Timer1->start();
    ScreenFit::install(this);
}

// The area in screen coordinates that encloses the large buttons. An empty QRect adds nothing to a
// union, so the first button sets the start. With the places given in createLargeButtons it runs
// from (8, 62) to (705, 187) in the window, 697 by 125. BitBtnJournal is not in the list but lies
// inside that area.
QRect TForm1::buttonsArea() const
{
    QRect area;
    // The cast gives the list one element type: BitBtnLog is of a derived class, and the type of a
    // braced list in a range-for must be the same for all elements.
    for (const QPushButton* button : {BitBtnHaal, BitBtnZend, BitBtnVelumo, static_cast<QPushButton*>(BitBtnLog), BitBtnLoad,
                                      BitBtnSave, BitBtnGraph, BitBtnExcel})
        area |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    return area;
}

// Compares first, so that destroying another instance does not clear a pointer that belongs to a
// window still alive.
TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createPortGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Communication port"), this);
    GroupBox1->setGeometry(8, 8, 281, 49);
    // Opaque in the window's colour: the number's caret blinks inside it, and each blink
    // repainted the window behind it too.
    GroupBox1->setAutoFillBackground(true);

    EditComNr = new QLineEdit(GroupBox1);
    EditComNr->setObjectName(QStringLiteral("EditComNr"));
    EditComNr->setAccessibleName(QStringLiteral("Port number"));
    EditComNr->setGeometry(8, 18, 33, 23);
    EditComNr->setStyle(CachedPanels);
    UpDown1 = new UpDown(EditComNr, 1, HighestPortNumber, 1, GroupBox1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The arrows join the field's right edge: 8 + 33 = 41. A change of the field's width must move
    // them and the controls to their right.
    UpDown1->setGeometry(41, 18, 16, 23);
    ButtonPorts = NewPortListButton(GroupBox1);
    ButtonPorts->setGeometry(59, 18, 20, 23);
    ButtonFind = new QToolButton(GroupBox1);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    ButtonFind->setText(QStringLiteral("Find"));
    ButtonFind->setToolTip(QStringLiteral("Try each serial port for the controller"));
    ButtonFind->setFocusPolicy(Qt::StrongFocus);
    ButtonFind->setGeometry(81, 18, 32, 23);

    LabelComOpen = new PortStateLabel(GroupBox1);
    LabelComOpen->setObjectName(QStringLiteral("LabelComOpen"));
    LabelComOpen->setGeometry(117, 20, 40, 19);

    Label7 = new QLabel(QStringLiteral("Receiving"), GroupBox1);
    Label7->setGeometry(159, 20, 52, 19);
    ProgressBarRec = new ReceiveBar(GroupBox1);
    ProgressBarRec->setObjectName(QStringLiteral("ProgressBarRec"));
    ProgressBarRec->setRange(0, 220);
    ProgressBarRec->setValue(0);
    ProgressBarRec->setGeometry(213, 21, 60, 17);
}

void TForm1::createStatusLine()
{
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setGeometry(296, 13, 409, 44);
    LabelInfo = new QLabel(QStringLiteral("No action"), Panel1);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setFont(arialBold(21));
    // The same values as LabelInfoTop, InfoPixels, PanelTextWidth and InfoHeight; fitStatusTexts
    // replaces them from the constants as soon as a text is placed.
    LabelInfo->setGeometry(8, LabelInfoTop, 393, 28);
    // Opaque, so that the status of each poll repaints the label alone, not the panel and
    // the window behind it.
    LabelInfo->setAutoFillBackground(true);
    LabelReadAgain = new QLabel(QLatin1String(ReadAgainText), Panel1);
    LabelReadAgain->setObjectName(QStringLiteral("LabelReadAgain"));
    QFont bold = font();
    bold.setBold(true);
    LabelReadAgain->setFont(bold);
    setTextColour(LabelReadAgain, Qt::red);
    // The three labels of the second line share this place, so at most one may be visible at a
    // time; placeSecondLine sees to that.
    LabelReadAgain->setGeometry(8, 28, 393, 14);
    LabelReadAgain->hide();
    LabelVisitNotice = new QLabel(Panel1);
    LabelVisitNotice->setObjectName(QStringLiteral("LabelVisitNotice"));
    LabelVisitNotice->setFont(bold);
    LabelVisitNotice->setGeometry(8, 28, 393, 14);
    LabelVisitNotice->hide();
    LabelFleet = new QLabel(Panel1);
    LabelFleet->setObjectName(QStringLiteral("LabelFleet"));
    LabelFleet->setFont(bold);
    LabelFleet->setGeometry(8, 28, 393, 14);
    LabelFleet->hide();
    ButtonKeepUnit = new QToolButton(Panel1);
    ButtonKeepUnit->setObjectName(QStringLiteral("ButtonKeepUnit"));
    ButtonKeepUnit->setFont(bold);
    ButtonKeepUnit->setFocusPolicy(Qt::StrongFocus);
    ButtonKeepUnit->hide();
    // Visit is read at the moment of the click, not captured, so a click while there is no visit
    // does nothing.
    connect(ButtonKeepUnit, &QToolButton::clicked, this, [] {
        if (Visit)
            Visit->keepPreviousUnit();
    });
}

// LabelInfo moves up to make room for the second line: the read-again warning, else the
// journal's notice.
void TForm1::ControlBlockForgotten(ForgetReason reason)
{
    switch (reason) {
    case ForgetReason::LinkLost: LabelReadAgain->setText(QLatin1String(ReadAgainText)); break;
    case ForgetReason::PortChanged: LabelReadAgain->setText(QLatin1String(PortChangedText)); break;
    case ForgetReason::WrongEcho: LabelReadAgain->setText(QLatin1String(WrongEchoReadAgainText)); break;
    }
    // Shown before placeSecondLine runs, because the label's own visibility is the only record
    // that the warning is in force. It lasts until ControlBlockStored hides it.
    LabelReadAgain->show();
    placeSecondLine();
}

// Picks the one message for the second line. The read-again warning comes first, then the visit's
// notice, then the fleet's text; but a fleet warning goes before a notice that asks no question.
// For example, with a plain notice and a red fleet text the fleet's shows; once ButtonKeepUnit has
// a text as well, the notice and the button show instead. Call it after any change of these
// labels' texts or flags.
void TForm1::placeSecondLine()
{
    // isVisibleTo, not isVisible: the answer must be right also while the window itself is not
    // shown yet, when isVisible is false for every child.
    const bool readAgain = LabelReadAgain->isVisibleTo(Panel1);
    // A journal changed on the server yields only to the read-again warning and the unit's question.
    const bool fleetWarning = !LabelFleet->text().isEmpty() && LabelFleet->property("warning").toBool();
    const bool question = !ButtonKeepUnit->text().isEmpty();
    LabelVisitNotice->setVisible(!readAgain && !LabelVisitNotice->text().isEmpty() && (question || !fleetWarning));
    // Must follow the line that places the notice, whose new visibility it reads.
    LabelFleet->setVisible(!readAgain && !LabelFleet->text().isEmpty() && !LabelVisitNotice->isVisibleTo(Panel1));
    const bool keep = LabelVisitNotice->isVisibleTo(Panel1) && !ButtonKeepUnit->text().isEmpty();
    ButtonKeepUnit->setVisible(keep);
    if (keep) {
        // The question as wide as it reads, the button in the rest of the line.
        const int questionWidth = LabelVisitNotice->sizeHint().width();
        LabelVisitNotice->resize(questionWidth, LabelVisitNotice->height());
        const int left = LabelVisitNotice->x() + questionWidth + 4;
        // With a question 120 wide, left is 8 + 120 + 4 = 132; with the contents ending at 407 the
        // button gets 407 - 2 - 132 = 273 pixels.
        ButtonKeepUnit->setGeometry(left, 27, Panel1->contentsRect().right() - 2 - left, 16);
    } else {
        // Undoes the narrowing for an earlier question, which would otherwise cut the next notice
        // short.
        LabelVisitNotice->resize(PanelTextWidth, LabelVisitNotice->height());
    }
    LabelFleet->resize(PanelTextWidth, LabelFleet->height());
    fitStatusTexts(readAgain                                ? LabelReadAgain
                   : LabelVisitNotice->isVisibleTo(Panel1) ? LabelVisitNotice
                   : LabelFleet->isVisibleTo(Panel1)       ? LabelFleet
                                                           : nullptr,
                   keep);
}

// Every text of the panel shows whole: in a smaller font, or on a second line, where it must.
// The panel's accessible name is all it says.
void TForm1::fitStatusTexts(QLabel* second, bool questionWithButton)
{
    // The second line is fitted first, since the status text gets the height that is left above
    // it.
    int infoTop = LabelInfoTop;
    int infoHeight = InfoHeight;
    if (second) {
        QFont font = second->font();
        // Taken from the window's font, not the label's: an earlier fit may have made the label's
        // font smaller, and starting from that a later, shorter text could not grow back.
        const int largest = QFontInfo(this->font()).pixelSize();
        TextFit fit{largest, false};
        int height = SecondLineHeight;
        // The question beside its button skips the fitting: it keeps the largest size on one line,
        // as its label was given the width of its own text.
        if (!questionWithButton) {
            fit = FitText(second->text(), font, {PanelTextWidth, SecondLineHeight}, largest, SecondSmallestPixels);
            // A size of 0 counts as no fit. Either that or a wrapped result means one line is not
            // enough, so the text is tried again in the height of two.
            if (fit.pixelSize == 0 || fit.wrapped) {
                height = SecondLinesHeight;
                fit = FitText(second->text(), font, {PanelTextWidth, height}, largest, SecondSmallestPixels);
            }
        }
        // When even two lines do not fit, the smallest size with wrapping is used.
        font.setPixelSize(fit.pixelSize > 0 ? fit.pixelSize : SecondSmallestPixels);
        second->setFont(font);
        second->setWordWrap(fit.pixelSize == 0 || fit.wrapped);
        // The lower edge stays at 42 and the label grows upwards: 24 high, it starts at 28 + 14 -
        // 24 = 18, and the status text above it has to do with less than 18 pixels.
        second->setGeometry(second->x(), SecondLineTop + SecondLineHeight - height, second->width(), height);
        infoTop = Panel1->contentsRect().top(); // above the second line
        infoHeight = second->y() - infoTop;
    }
    TextFit info = FitText(LabelInfo->text(), arialBold(InfoPixels), {PanelTextWidth, infoHeight}, InfoPixels, InfoSmallestPixels);
    // Only without a second line is there room to spread over the panel; with one, the text stays
    // above it in the smallest size, wrapped.
    if (info.pixelSize == 0 && !second) { // two lines over the whole panel
        infoTop = Panel1->contentsRect().top();
        infoHeight = SecondLineTop + SecondLineHeight - infoTop;
        info = FitText(LabelInfo->text(), arialBold(InfoPixels), {PanelTextWidth, infoHeight}, InfoPixels, InfoSmallestPixels);
    }
    LabelInfo->setFont(arialBold(info.pixelSize > 0 ? info.pixelSize : InfoSmallestPixels));
    LabelInfo->setWordWrap(info.pixelSize == 0 || info.wrapped);
    LabelInfo->setGeometry(LabelInfo->x(), infoTop, PanelTextWidth, infoHeight);
    QStringList said{LabelInfo->text()};
    if (second)
        said << second->text();
    // Added only when it shows, so that a screen reader does not offer a button that is not there.
    if (ButtonKeepUnit->isVisibleTo(Panel1))
        said << ButtonKeepUnit->text();
    Panel1->setAccessibleName(said.join(QLatin1Char('\n')));
}

void TForm1::ShowStatus(const QString& text, const QColor& colour)
{
    // Every reply says its text again: fitting it once is enough.
    if (LabelInfo->text() == text && LabelInfo->palette().color(QPalette::WindowText) == colour)
        return;
    LabelInfo->setText(text);
    QPalette palette = LabelInfo->palette();
    palette.setColor(QPalette::WindowText, colour);
    LabelInfo->setPalette(palette);
    // Not straight to fitStatusTexts: which label holds the second line, and so how much height
    // the new status has, is worked out in placeSecondLine.
    placeSecondLine();
}

// An empty text takes the fleet's message off the panel. The warning flag is kept as a property on
// the label, where placeSecondLine reads it to rank the text against the visit's notice.
void TForm1::ShowFleetStanding(const QString& text, bool warning)
{
    LabelFleet->setText(text);
    LabelFleet->setToolTip(text);
    LabelFleet->setProperty("warning", warning);
    setTextColour(LabelFleet, warning ? QColor(Qt::red) : QColor(0x00, 0x00, 0x80));
    placeSecondLine();
}

// The label holds one notice: a new text replaces the last one, and an empty text gives the line
// back to the fleet's message. The tooltip repeats the text in full.
void TForm1::ShowVisitNotice(const QString& text, const QColor& colour)
{
    LabelVisitNotice->setText(text);
    LabelVisitNotice->setToolTip(text);
    setTextColour(LabelVisitNotice, colour);
    placeSecondLine();
}

void TForm1::ShowUnitQuestion(const QString& previous)
{
    // The button's text doubles as the sign that a question is open, so it is set before
    // ShowVisitNotice, which places the line by it. An empty previous unit clears the text and
    // with it the question.
    ButtonKeepUnit->setText(previous.isEmpty() ? QString() : KeepUnitCaption(previous));
    ButtonKeepUnit->setAccessibleName(QStringLiteral("Keep the unit %1").arg(previous));
    ButtonKeepUnit->setToolTip(QStringLiteral("The same unit as before the device changed: %1").arg(previous));
    if (previous.isEmpty())
        ShowVisitNotice({}, {});
    else
        ShowVisitNotice(QStringLiteral("Which unit is this?"), QColor(0xC0, 0x50, 0x00));
}

void TForm1::ShowJournalProblem(const QString& text)
{
    ShowVisitNotice(text, Qt::red);
    // After the window shows, where the engineer sees it.
    QTimer::singleShot(0, this, [this, text] { dialogs().showError(this, QStringLiteral("Warning"), text); });
}

// The counterpart of ControlBlockForgotten: with the warning hidden, a notice or fleet text that
// it covered comes back, since their texts were kept.
void TForm1::ControlBlockStored()
{
    LabelReadAgain->hide();
    placeSecondLine();
}

void TForm1::createLargeButtons()
{
    // The mnemonics (Alt and the underlined letter) leave the captions' texts as they read.
    BitBtnHaal = largeButton(this, "BitBtnHaal", QStringLiteral("&Get"), QStyle::SP_ArrowDown, {8, 62, 161, 61});
    BitBtnZend = largeButton(this, "BitBtnZend", QStringLiteral("&Send"), QStyle::SP_ArrowUp, {168, 62, 153, 61});
    BitBtnVelumo = largeButton(this, "BitBtnVelumo", QStringLiteral("&Overview"), QStyle::SP_ComputerIcon,
                               {384, 62, 161, 61});
    BitBtnLog = largeButton<TextColourButton>(this, "BitBtnLog", QStringLiteral("&Log"), QStyle::SP_FileDialogContentsView,
                            {544, 62, 161, 61});
    BitBtnLoad = largeButton(this, "BitBtnLoad", QStringLiteral("Lo&ad"), QStyle::SP_DialogOpenButton,
                             {8, 126, 161, 61});
    BitBtnSave = largeButton(this, "BitBtnSave", QStringLiteral("Sa&ve"), QStyle::SP_DialogSaveButton,
                             {168, 126, 153, 61});
    BitBtnGraph = largeButton(this, "BitBtnGraph", QStringLiteral("G&raph"), QStyle::SP_FileDialogDetailedView,
                              {384, 126, 161, 61});
    BitBtnExcel = largeButton(this, "BitBtnExcel", QStringLiteral("&EXCEL"), QStyle::SP_FileIcon,
                              {544, 126, 161, 61});
    // In the gap between the transfer buttons and the windows' buttons, both rows high.
    BitBtnJournal = largeButton(this, "BitBtnJournal", QStringLiteral("&Journal"), QStyle::SP_FileDialogInfoView,
                                {323, 62, 59, 125});
    BitBtnJournal->setIcon({}); // too narrow for a picture beside its caption
    // Smaller than the other buttons' 16 pixels, to fit the caption in a width of 59.
    BitBtnJournal->setFont(arialBold(12));
    const std::pair<QPushButton*, QString> tips[] = {
        {BitBtnHaal, QStringLiteral("Read the settings from Ventrova XL (F5, Alt+G)")},
        {BitBtnZend, QStringLiteral("Write the changed settings to Ventrova XL (Ctrl+Return, Alt+S)")},
        {BitBtnJournal, QStringLiteral("The visit: unit, notes, what was written, compare and report (Ctrl+J, Alt+J)")},
        {BitBtnVelumo, QStringLiteral("Show or hide the picture of the unit (Alt+O)")},
        {BitBtnLog, QStringLiteral("Show or hide the Log window (Alt+L)")},
        {BitBtnLoad, QStringLiteral("Load the settings from a controls file (Alt+A)")},
        {BitBtnSave, QStringLiteral("Save the settings as a controls file (Alt+V)")},
        {BitBtnGraph, QStringLiteral("The graph of this page (Alt+R)")},
        {BitBtnExcel, QStringLiteral("Export the settings as a CSV sheet (Alt+E)")},
    };
    for (const auto& [button, tip] : tips) {
        button->setToolTip(tip);
        button->setAccessibleDescription(tip);
    }
    // Get and Send start disabled. Their shortcuts are dead as well until they are enabled, since
    // connectCommands checks the button before it clicks it.
    BitBtnHaal->setEnabled(false);
    BitBtnZend->setEnabled(false);
}

// Adds one page for each entry of MenuPages, in the table's order. TabSheets and ScrollBoxes
// follow the same order, and currentMenu uses the page's index to look up its menu in the table,
// so a page added or moved elsewhere would break that match.
void TForm1::createPages()
{
    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 192, 697, 417);
    for (const MenuPage& menuPage : MenuPages) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QLatin1String(menuPage.tabSheet));
        auto* scrollBox = new QScrollArea(sheet);
        scrollBox->setObjectName(QLatin1String(menuPage.scrollBox));
        // Menus 7 and 8 start 8 pixels lower and are 8 less high, so the lower edge is the same on
        // every page: 16 + 321 = 8 + 329 = 337.
        const bool lowered = menuPage.menu == 7 || menuPage.menu == 8;
        scrollBox->setGeometry(8, lowered ? 16 : 8, 641, lowered ? 321 : 329);
        scrollBox->setHorizontalScrollBarPolicy(menuPage.menu <= 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        auto* column = new QWidget;
        column->setObjectName(QLatin1String(menuPage.scrollBox) + QStringLiteral("Rows"));
        // The scroll area takes ownership of the column, which is still empty here.
        scrollBox->setWidget(column);
        PageControl1->addPage(sheet, QLatin1String(menuPage.caption));
        TabSheets << sheet;
        ScrollBoxes << scrollBox;
    }
}

// Above the pages in the room that the tabs leave: the pages keep their height for the
// scroll boxes.
void TForm1::createSearchBar()
{
    constexpr int BarHeight = 20;
    BarSearch = new QWidget;
    BarSearch->setObjectName(QStringLiteral("BarSearch"));
    BarSearch->resize(PageControl1->width(), BarHeight);
    EditSearch = new QLineEdit(BarSearch);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setPlaceholderText(QStringLiteral("Search all pages (Ctrl+F)"));
    EditSearch->setAccessibleName(QStringLiteral("Search all pages"));
    EditSearch->setToolTip(QStringLiteral("A caption, a menu number (M04.01, M04) or a value; Enter goes to the first "
                                          "match, Down to the list, Escape clears (Ctrl+F)"));
    EditSearch->setClearButtonEnabled(true);
    EditSearch->setGeometry(0, 1, 240, BarHeight - 2);
    CheckChangedOnly = new QCheckBox(QStringLiteral("Changed o&nly"), BarSearch);
    CheckChangedOnly->setObjectName(QStringLiteral("CheckChangedOnly"));
    CheckChangedOnly->setToolTip(QStringLiteral("Only the rows whose working values differ from what was read"));
    CheckChangedOnly->setAccessibleDescription(CheckChangedOnly->toolTip());
    CheckChangedOnly->setGeometry(248, 1, 110, BarHeight - 2);
    // Has no caption yet: RefreshChanges writes it with the count.
    ButtonChanges = new QPushButton(BarSearch);
    ButtonChanges->setObjectName(QStringLiteral("ButtonChanges"));
    ButtonChanges->setToolTip(QStringLiteral("Every setting that Send would change, to review or revert"));
    ButtonChanges->setAutoDefault(false);
    ButtonChanges->setGeometry(PageControl1->width() - 150, 0, 150, BarHeight);
    PageControl1->setBar(BarSearch);

    ListMatches = new QTreeWidget;
    ListMatches->setObjectName(QStringLiteral("ListMatches"));
    ListMatches->setAccessibleName(QStringLiteral("Rows found"));
    ListMatches->setHeaderLabels({QStringLiteral("Page"), QStringLiteral("Row"), QStringLiteral("Value")});
    ListMatches->setRootIsDecorated(false);
    ListMatches->setColumnWidth(0, 190);
    ListMatches->setColumnWidth(1, 300);
    ListMatches->hide();
    PageControl1->setOverlay(ListMatches);
    // One filter serves both widgets and sees their keys before they do, which lets the keyboard
    // pass between the field and the list.
    auto* keys = new SearchKeys(this);
    EditSearch->installEventFilter(keys);
    ListMatches->installEventFilter(keys);

    // Has to exist before connectCommands, which connects its reverted signal, and before
    // RefreshChanges, which asks whether it is visible.
    FormChanges = new ChangesWindow(this);
}

// Unlike the Log button this does not toggle: a second click brings the window forward again.
void TForm1::ButtonChangesClick()
{
    FormChanges->show();
    FormChanges->raise();
    FormChanges->activateWindow();
}

// To be called whenever the working values or the values read may have changed. The count comes
// from PendingSendChanges each time, not from a running total, so it cannot drift from the list
// that mayGiveUpChanges counts.
void TForm1::RefreshChanges()
{
    const int count = int(PendingSendChanges().size());
    ButtonChanges->setText(QStringLiteral("C&hanges: %1").arg(count));
    ButtonChanges->setAccessibleName(QStringLiteral("Changes: %1").arg(count));
    ButtonChanges->setAccessibleDescription(ChangesCountText(count));
    if (FormChanges->isVisible())
        FormChanges->refresh();
    // The matches may be limited to changed rows, so they depend on the same changes.
    RefreshMatches();
}

// Returns true at once, without a question, when nothing is pending; otherwise only when the
// engineer chooses OK. With three changes the box says "3 changed settings were not sent", and the
// caller's question follows on a line of its own.
bool TForm1::mayGiveUpChanges(const QString& question)
{
    const auto count = PendingSendChanges().size();
    if (count == 0)
        return true;
    const QString said = count == 1 ? QStringLiteral("1 changed setting was not sent to Ventrova XL.")
                                    : QStringLiteral("%1 changed settings were not sent to Ventrova XL.").arg(count);
    return dialogs().askOkCancel(this, QStringLiteral("Warning"), said + QLatin1Char('\n') + question);
}

void TForm1::createEditPanel()
{
    PanelEdit = new QFrame(this);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    PanelEdit->setFrameShape(QFrame::Panel);
    PanelEdit->setFrameShadow(QFrame::Raised);
    PanelEdit->setLineWidth(2);
    PanelEdit->setAutoFillBackground(true);
    QPalette aqua = PanelEdit->palette();
    aqua.setColor(QPalette::Window, QColor(0x00, 0xFF, 0xFF));
    PanelEdit->setPalette(aqua);
    // High enough for the two rows of step buttons, which end at 19 + 17 = 36. The fields from 37
    // down need a taller panel before they can be seen.
    PanelEdit->resize(105, 39);
    PanelEdit->setFocusPolicy(Qt::ClickFocus); // for its field, the focus proxy while it is open
    // The steps behind the signs are set in connectCommands: three signs for 100, two for 10 and
    // one for 1.
    ButtonEditPPP = stepButton(PanelEdit, "ButtonEditPPP", QStringLiteral("+++"), {5, 3, 25, 17});
    ButtonEditPP = stepButton(PanelEdit, "ButtonEditPP", QStringLiteral("++"), {29, 3, 25, 17});
    ButtonEditP = stepButton(PanelEdit, "ButtonEditP", QStringLiteral("+"), {53, 3, 25, 17});
    ButtonEditMMM = stepButton(PanelEdit, "ButtonEditMMM", QStringLiteral("- - -"), {5, 19, 25, 17});
    ButtonEditMM = stepButton(PanelEdit, "ButtonEditMM", QStringLiteral("- -"), {29, 19, 25, 17});
    ButtonEditM = stepButton(PanelEdit, "ButtonEditM", QStringLiteral("-"), {53, 19, 25, 17});
    ButtonXEdit = stepButton(PanelEdit, "ButtonXEdit", QStringLiteral("X"), {86, 1, 18, 18});
    QFont bold = ButtonXEdit->font();
    bold.setBold(true);
    ButtonXEdit->setFont(bold);
    EditEditValue = new TypedValueEdit(PanelEdit);
    EditEditValue->setObjectName(QStringLiteral("EditEditValue"));
    EditEditValue->setAccessibleName(QStringLiteral("Type a value"));
    EditEditValue->setToolTip(QStringLiteral("Type the value as the row shows it; Enter applies it, Escape leaves it"));
    EditEditValue->setGeometry(4, 37, 97, 20);
    ComboEditValue = new TypedChoiceBox(PanelEdit);
    ComboEditValue->setObjectName(QStringLiteral("ComboEditValue"));
    ComboEditValue->setAccessibleName(QStringLiteral("Choose a value"));
    ComboEditValue->setToolTip(QStringLiteral("Choose the value; Enter applies it, Escape leaves it"));
    // The same place as EditEditValue: a row uses either the typed field or the choice, so the one
    // must be hidden when the other shows.
    ComboEditValue->setGeometry(4, 37, 97, 20);
    ComboEditValue->setFocusPolicy(Qt::StrongFocus);
    ComboEditValue->hide();
    ButtonEditDefault = new QPushButton(QStringLiteral("&Default"), PanelEdit);
    ButtonEditDefault->setObjectName(QStringLiteral("ButtonEditDefault"));
    ButtonEditDefault->setAccessibleName(QStringLiteral("Default"));
    ButtonEditDefault->setToolTip(QStringLiteral("Set the row's factory value (Alt+D)"));
    ButtonEditDefault->setGeometry(4, 58, 97, 20);
    ButtonEditDefault->setAutoDefault(false);
    // Tab goes from the value to the Default button. The step buttons take no focus and so have no
    // place in this order.
    setTabOrder(EditEditValue, ComboEditValue);
    setTabOrder(ComboEditValue, ButtonEditDefault);
    LabelEditLimits = new QLabel(PanelEdit);
    LabelEditLimits->setObjectName(QStringLiteral("LabelEditLimits"));
    LabelEditLimits->setWordWrap(true);
    LabelEditDefault = new QLabel(PanelEdit);
    LabelEditDefault->setObjectName(QStringLiteral("LabelEditDefault"));
    LabelEditDefault->setWordWrap(true);
    LabelEditAtLimit = new QLabel(PanelEdit);
    LabelEditAtLimit->setObjectName(QStringLiteral("LabelEditAtLimit"));
    LabelEditAtLimit->setFont(bold);
    LabelEditAtLimit->setWordWrap(true);
    LabelEditRefused = new QLabel(PanelEdit);
    LabelEditRefused->setObjectName(QStringLiteral("LabelEditRefused"));
    LabelEditRefused->setFont(bold);
    LabelEditRefused->setWordWrap(true);
    setTextColour(LabelEditRefused, QColor(0xC0, 0x00, 0x00)); // dark red: readable on aqua
    PanelEdit->hide();
}

// Show events come more than once, for instance after the window was hidden, so m_shown lets
// FormShow build the pages the first time only.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // An ignored close event leaves the window open, with the timer and the port untouched,
        // because FormClose has not run yet.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QCoreApplication::quit(); // the other windows may still be visible: the program ends all the same
}

void TForm1::FormShow()
{
    EditSelection = -1;
    ValuesStale = 1; // nothing shown is confirmed by the device yet
    ProcessValuesStale = 1;
    HighlightedEdit = nullptr;
    // Comes last, so that the pages are built with the selection cleared and both stale flags
    // already set.
    BuildParameterPages();
}

// An empty function means no further check, and a later call replaces the earlier check.
void TForm1::setCloseCheck(std::function<bool(QWidget*)> check) { m_closeCheck = std::move(check); }

// The order matters: Cancel at the question about unsent changes ends it there, and the extra
// check is not run.
bool TForm1::FormCloseQuery()
{
    return mayGiveUpChanges(QStringLiteral("Close all the same?")) && (!m_closeCheck || m_closeCheck(this));
}

void TForm1::FormClose()
{
    if (m_closed)
        return; // the end of the program comes by more than one road
    // Set before the work below, so that a second call arriving while the visit is being ended
    // returns at once.
    m_closed = true;
    if (Visit)
        Visit->endVisit();
    // Stopped before the port is closed, so that no further tick of the link finds a closed port.
    Timer1->stop();
    PortControl->setHeld(true);
    ApdComPort1->close();
}
