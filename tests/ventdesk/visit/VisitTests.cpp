/*
 * Hands the visit record and visit report tests to runTestObjects.
 */
#include "TestMain.h"

QObject* newVisitRecordTest();
QObject* newVisitReportTest();

int main(int argc, char** argv) { return runTestObjects(argc, argv, {newVisitRecordTest, newVisitReportTest}); }
