#pragma once
#include <QApplication>
#include <QTest>

template <typename Test>
int runTestClass(int argc, char** argv)
{
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs several QTest classes in one test program (one program per subsystem).
// Every class runs even when an earlier one fails; the exit code is 1 if any failed.
template <typename... Tests>
int runTestClasses(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int failed = (0 + ... + runTestClass<Tests>(argc, argv));
    return failed == 0 ? 0 : 1;
}
