/*
 * Runs three test classes in one program, with one exit code.
 */
#include "ControllerFinderTest.h"
#include "LinkTests.h"
#include "TestMain.h"

int main(int argc, char** argv) { return runTestClasses<FramesTest, DeviceLinkTest, ControllerFinderTest>(argc, argv); }
