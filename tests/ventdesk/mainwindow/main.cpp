#include "TestMain.h"

QObject* newMainWindowTest();
QObject* newPagesTest();
QObject* newEditPanelTest();
QObject* newCommandsTest();

int main(int argc, char** argv)
{
    return runTestObjects(argc, argv, {newMainWindowTest, newPagesTest, newEditPanelTest, newCommandsTest});
}
