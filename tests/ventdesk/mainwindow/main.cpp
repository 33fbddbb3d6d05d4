/*
 * Runs the main window's tests in one program by giving runTestObjects the functions that make the
 * test objects. A new test class needs its function both declared here and added to that list.
 */
#include "TestMain.h"

QObject* newMainWindowTest();
QObject* newPagesTest();
QObject* newEditPanelTest();
QObject* newCommandsTest();
QObject* newFileCommandsTest();
QObject* newDeskSettingsTest();
QObject* newFindTest();
QObject* newLiveValuesTest();
QObject* newChangesTest();
QObject* newSearchTest();
QObject* newKeysTest();

int main(int argc, char** argv)
{
    return runTestObjects(argc, argv, {newMainWindowTest, newPagesTest, newEditPanelTest, newCommandsTest,
                                          newFileCommandsTest, newDeskSettingsTest, newFindTest, newLiveValuesTest,
                                          newChangesTest, newSearchTest, newKeysTest});
}
