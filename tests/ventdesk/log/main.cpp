/*
 * Runs the chart and log codec tests through the shared runner.
 */
#include "LogTests.h"
#include "TestMain.h"

int main(int argc, char** argv) { return runTestObjects(argc, argv, {newChartTest, newLogCodecTest}); }
