// The main window's file commands: Save and Load of the controls, EXCEL export.
#include "MainWindow.h"

#include "ControlsCommands.h"
#include "ControlsFile.h"
#include "ControlsLimits.h"
#include "Dialogs.h"
#include "EditPanel.h"
#include "SpreadsheetExport.h"
#include "ValueStore.h"

namespace {

// Controls files have no type of their own in the file: ".ctl" only names them. Saving
// asks before it replaces a file.
FileDialogOptions controlsFileDialog(const QString& title, bool save)
{
    return {title, QStringLiteral("Controls files|*.ctl"), QStringLiteral("ctl"), save, QStringLiteral("controls")};
}

} // namespace

void TForm1::BitBtnSaveClick()
{
    ButtonXEditClick(this);
    if (!controlBlockKnownOrSay(SaveBeforeGetText))
        return;
    const QString path = dialogs().chooseSaveFile(this, controlsFileDialog(QStringLiteral("Save controls:"), true));
    if (path.isEmpty())
        return;
    if (!SaveControlBlock(path))
        ShowCannotWrite(this);
}

void TForm1::BitBtnLoadClick()
{
    ButtonXEditClick(this);
    if (!mayGiveUpChanges(QStringLiteral("Load a file over them?")))
        return;
    const QString path = dialogs().chooseOpenFile(this, controlsFileDialog(QStringLiteral("Get controls:"), false));
    if (path.isEmpty())
        return;
    int32_t loaded[ValuesPerBlock];
    if (!LoadedOrSay(this, LoadControlsFile(path, loaded)))
        return;
    // "Send" would write them as they stand: a file of zeros, a damaged or a foreign one.
    if (!TakeOutsideLimits(this, ValuesOutsideLimits(loaded), LoadAllTheSame))
        return;
    TakeLoadedControls(path, loaded);
}

void TForm1::BitBtnExcelClick()
{
    ButtonXEditClick(this);
    if (!controlBlockKnownOrSay(ExportBeforeGetText))
        return;
    const QString path = dialogs().chooseSaveFile(
        this, {QStringLiteral("Save controls to Excel:"), QStringLiteral("CSV Excel|*.CSV"), QStringLiteral("CSV"), true,
               QStringLiteral("sheets")});
    if (path.isEmpty())
        return;
    if (!WriteSpreadsheet(path))
        ShowCannotWrite(this);
}
