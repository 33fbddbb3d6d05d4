// The main window's commands: Get, Send, and showing the other windows.
#include "MainWindow.h"

#include "ChangeList.h"
#include "ChangesWindow.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "EditPanel.h"
#include "GraphWindow.h"
#include "LinkState.h"
#include "LogWindow.h"
#include "MenuPages.h"
#include "OverviewWindow.h"
#include "ParameterPages.h"
#include "PageControl.h"
#include "RowSearch.h"
#include "TextColourButton.h"
#include "ValueStore.h"
#include "VisitWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QShortcut>
#include <QTreeWidget>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A window shown by its button comes in front of the main window, where the click
// left the focus, and takes the keyboard; showing alone leaves a visible one behind.
void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void toggle(QWidget* window)
{
    if (window->isVisible())
        window->hide();
    else
        bringToFront(window);
}

constexpr int ChangesListed = 20; // a screenful in the question box

int currentMenu(const PageControl* pages)
{
    const int page = pages->currentIndex();
    return page >= 0 && page < MenuPageCount ? MenuPages[page].menu : -1;
}

} // namespace

void TForm1::connectCommands()
{
    connect(BitBtnHaal, &QPushButton::clicked, this, &TForm1::BitBtnHaalClick);
    connect(BitBtnZend, &QPushButton::clicked, this, &TForm1::BitBtnZendClick);
    connect(BitBtnVelumo, &QPushButton::clicked, this, &TForm1::BitBtnVelumoClick);
    connect(BitBtnLog, &QPushButton::clicked, this, &TForm1::BitBtnLogClick);
    connect(BitBtnGraph, &QPushButton::clicked, this, &TForm1::BitBtnGraphClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TForm1::BitBtnSaveClick);
    connect(BitBtnLoad, &QPushButton::clicked, this, &TForm1::BitBtnLoadClick);
    connect(BitBtnExcel, &QPushButton::clicked, this, &TForm1::BitBtnExcelClick);
    connect(BitBtnJournal, &QPushButton::clicked, this, &TForm1::BitBtnJournalClick);
    connect(PageControl1, &PageControl::currentChanged, this, &TForm1::PageControl1Change);
    connect(PageControl1, &PageControl::currentChanged, this, [] { SetMatchesAside(); });
    connect(ButtonChanges, &QPushButton::clicked, this, &TForm1::ButtonChangesClick);
    connect(FormChanges, &ChangesWindow::reverted, this, [] { RefreshAllRows(); });
    connect(EditSearch, &QLineEdit::textChanged, this, [] { EditSearchChange(); });
    connect(CheckChangedOnly, &QCheckBox::toggled, this, [] { EditSearchChange(); });
    connect(ListMatches, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) { GoToMatch(item); });
    // The keys of the main commands, from anywhere in the window; a disabled button's key
    // does nothing, as its click does.
    const std::pair<QKeySequence, QPushButton*> keys[] = {{QKeySequence(Qt::Key_F5), BitBtnHaal},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_Return), BitBtnZend},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_Enter), BitBtnZend},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_J), BitBtnJournal}};
    for (const auto& [sequence, button] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, [button = button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
    auto* search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    search->setContext(Qt::WindowShortcut);
    connect(search, &QShortcut::activated, this, [] { FocusSearch(); });
    // Where the keyboard was before "Get" or "Send" took it, for the focus to come back to.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && now != BitBtnHaal && now != BitBtnZend)
            m_lastFocus = now;
    });
    const std::pair<QPushButton*, int> steps[] = {{ButtonEditPPP, 100}, {ButtonEditPP, 10}, {ButtonEditP, 1},
                                                  {ButtonEditMMM, -100}, {ButtonEditMM, -10}, {ButtonEditM, -1}};
    for (const auto& [button, baseStep] : steps)
        connect(button, &QPushButton::clicked, this, [baseStep] { ButtonEditPPMMClick(baseStep); });
    connect(ButtonXEdit, &QPushButton::clicked, this, [this] { ButtonXEditClick(ButtonXEdit); });
    connect(ButtonEditDefault, &QPushButton::clicked, this, [] { ButtonEditDefaultClick(); });
    connect(EditEditValue, &TypedValueEdit::applyAsked, this, [] { TypedValueApply(); });
    connect(EditEditValue, &TypedValueEdit::escapeAsked, this, [] { TypedValueEscape(); });
    connect(ComboEditValue, &TypedChoiceBox::applyAsked, this, [] { TypedValueApply(); });
    connect(ComboEditValue, &TypedChoiceBox::escapeAsked, this, [] { TypedValueEscape(); });
}

// The disabled button would pass the keyboard on to the next control: it goes back where
// the engineer left it, without opening the editing panel of a field (Enter opens it).
void TForm1::disableTransfers()
{
    const QPointer<QWidget> back = m_lastFocus;
    BitBtnHaal->setEnabled(false);
    BitBtnZend->setEnabled(false);
    focusBack(back);
}

void TForm1::focusBack(QWidget* back)
{
    if (!back || !back->isVisible() || !back->isEnabled() || back->window() != this)
        return;
    const QSignalBlocker quiet(back); // a value field opens the panel when entered
    back->setFocus(Qt::OtherFocusReason);
}

void TForm1::BitBtnHaalClick()
{
    std::fill(std::begin(ChangedFlags), std::end(ChangedFlags), 0);
    ButtonXEditClick(this);
    LinkState = GetControls;
    disableTransfers();
}

// Unknown, the block holds zeros that nobody read, or the settings of a controller that
// may since have been swapped for another: written, they would wipe a unit.
bool TForm1::controlBlockKnownOrSay(const char* refusal)
{
    if (ControlBlockKnown)
        return true;
    dialogs().showError(this, QStringLiteral("Warning"), QLatin1String(refusal));
    return false;
}

// The question compares with what the controller holds when it is put, not with a copy
// that a restart or another tool may have made old: the link reads the block first.
void TForm1::BitBtnZendClick()
{
    // Only a changed control block is written; process-block settings go out one by one.
    if (BlockDiffersFromDevice(0) && !controlBlockKnownOrSay(SendBeforeGetText))
        return;
    LinkState = ReadBeforeSend;
    disableTransfers();
}

// The pages show first what the controller holds now: a Cancel leaves them so, and the
// editing panel as it was.
void TForm1::askSendAfterRead()
{
    RefreshAllRows();
    const QStringList lines = SendQuestionLines(m_madeAgainst, ChangesListed);
    const QPointer<QWidget> back = m_lastFocus; // the question box takes the keyboard
    const bool confirmed = dialogs().askOkCancel(this, QStringLiteral("Warning"), lines.join(QLatin1Char('\n')));
    m_lastFocus = back;
    if (!confirmed) {
        SendQuestionCancelled();
        focusBack(back);
        return;
    }
    ButtonXEditClick(this);
    if (!SendAfterQuestion(*m_linkView))
        return;
    disableTransfers();
}

void TForm1::BitBtnVelumoClick()
{
    if (Form2->isVisible()) {
        Form2->hide();
    } else {
        Form2->showChosenPanel();
        bringToFront(Form2);
    }
}

void TForm1::BitBtnLogClick() { toggle(Form3); }

void TForm1::BitBtnJournalClick() { bringToFront(FormVisit); }

void TForm1::BitBtnGraphClick()
{
    Form4->showGraphFor(currentMenu(PageControl1));
    bringToFront(Form4);
}

void TForm1::PageControl1Change() { BitBtnGraph->setVisible(HasGraphFor(currentMenu(PageControl1))); }
