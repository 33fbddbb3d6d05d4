/*
 * Runs the model's test classes together in one program.
 */
#include "ModelTests.h"
#include "TestMain.h"

int main(int argc, char** argv) { return runTestClasses<FormatValueTest, ParamTableTest, ParamIdsTest, PageRowsTest, ChangeListTest, ParseValueTest, PageSearchTest>(argc, argv); }
