// The main window's file commands: Save and Load of the controls, EXCEL export.
#include "MainWindow.h"

#include "ControlsFile.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "EditPanel.h"
#include "ParameterPages.h"
#include "SpreadsheetExport.h"
#include "ValueStore.h"

void TForm1::BitBtnSaveClick()
{
    ButtonXEditClick(this);
    if (!controlBlockKnownOrSay(SaveBeforeGetText))
        return;
    const QString path = dialogs().chooseSaveFile(this, {QStringLiteral("Save controls:"), {}, {}, true});
    if (path.isEmpty())
        return;
    if (!SaveControlsFile(path, ControlValues))
        ShowFileError(this, "Cannot write to file.");
}

void TForm1::BitBtnLoadClick()
{
    ButtonXEditClick(this);
    const QString path = dialogs().chooseOpenFile(this, {QStringLiteral("Get controls:"), {}, {}, false});
    if (path.isEmpty())
        return;
    switch (LoadControlsFile(path, ControlValues)) {
    case ControlsLoad::CannotRead:
        ShowFileError(this, "Cannot read file.");
        return;
    case ControlsLoad::NotInFormat:
        ShowFileError(this, "File not in correct format!");
        return;
    case ControlsLoad::Loaded:
        ControlBlockKnown = 1;
        CancelPendingGet(); // the file is the engineer's latest word on the settings
        RefreshAllRows();
        RefreshReadAgain();
        return;
    }
}

void TForm1::BitBtnExcelClick()
{
    ButtonXEditClick(this);
    if (!controlBlockKnownOrSay(ExportBeforeGetText))
        return;
    const QString path = dialogs().chooseSaveFile(
        this, {QStringLiteral("Save controls to Excel:"), QStringLiteral("CSV Excel|*.CSV"), QStringLiteral("CSV"), true});
    if (path.isEmpty())
        return;
    if (!WriteSpreadsheet(path))
        ShowFileError(this, "Cannot write to file.");
}
