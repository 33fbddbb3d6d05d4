/*
 * Runs the four core test classes in one program.
 */
#include "CoreTests.h"
#include "TestMain.h"

int main(int argc, char** argv) { return runTestClasses<HexLoaderTest, BootProtocolTest, UploadProgressTest, IniFileTest>(argc, argv); }
