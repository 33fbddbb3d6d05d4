// The main window's commands: Get, Send, and showing the other windows.
#include "MainWindow.h"

#include "Dialogs.h"
#include "EditPanel.h"
#include "GraphWindow.h"
#include "LinkState.h"
#include "LogWindow.h"
#include "MenuPages.h"
#include "OverviewWindow.h"
#include "PageControl.h"
#include "ValueStore.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <iterator>

namespace {

// The menu pages that have a graph, and the graph's tab in the Graph window.
struct GraphPage {
    int menu;
    int graphTab;
};
constexpr GraphPage GraphPages[] = {{2, 0}, {10, 1}, {60, 2}, {70, 3}};

const GraphPage* graphPageOf(int page)
{
    if (page < 0 || page >= MenuPageCount)
        return nullptr;
    const int menu = MenuPages[page].menu;
    const auto* found = std::find_if(std::begin(GraphPages), std::end(GraphPages),
                                     [menu](const GraphPage& g) { return g.menu == menu; });
    return found == std::end(GraphPages) ? nullptr : found;
}

void toggle(QWidget* window)
{
    window->setVisible(!window->isVisible());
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
    connect(PageControl1, &PageControl::currentChanged, this, &TForm1::PageControl1Change);
    for (QPushButton* step : {ButtonEditPPP, ButtonEditPP, ButtonEditP, ButtonEditMMM, ButtonEditMM, ButtonEditM})
        connect(step, &QPushButton::clicked, this, [step] { ButtonEditPPMMClick(step); });
    connect(ButtonXEdit, &QPushButton::clicked, this, [this] { ButtonXEditClick(ButtonXEdit); });
}

void TForm1::BitBtnHaalClick()
{
    std::fill(std::begin(ChangedFlags), std::end(ChangedFlags), 0);
    ButtonXEditClick(this);
    LinkState = GetControls;
    BitBtnHaal->setEnabled(false);
    BitBtnZend->setEnabled(false);
}

void TForm1::BitBtnZendClick()
{
    if (!dialogs().askOkCancel(this, QStringLiteral("Warning"),
                               QStringLiteral("Sending data from PC to Ventrova XL, sure to do this?")))
        return;
    ButtonXEditClick(this);
    LinkState = SendControls;
    BitBtnHaal->setEnabled(false);
    BitBtnZend->setEnabled(false);
}

void TForm1::BitBtnVelumoClick() { toggle(Form2); }

void TForm1::BitBtnLogClick() { toggle(Form3); }

void TForm1::BitBtnGraphClick()
{
    if (const GraphPage* graph = graphPageOf(PageControl1->currentIndex())) {
        const QSignalBlocker quiet(Form4->TabControl1); // the change is reported below, once
        Form4->TabControl1->setCurrentIndex(graph->graphTab);
    }
    Form4->show();
    Form4->TabControl1Change(this);
}

void TForm1::PageControl1Change()
{
    BitBtnGraph->setVisible(graphPageOf(PageControl1->currentIndex()) != nullptr);
}
