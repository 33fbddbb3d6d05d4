#pragma once
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>

#ifndef Q_OS_WIN
// Where a test's port without a simulator leads: nowhere. A link like a simulator's that
// nothing answers at, so that a simulator started later replaces it.
inline constexpr char NoDevice[] = "/dev/pts/no-simulator";

// Names every port from COM1 to COM16 that has no link of its own after NoDevice, so that
// no port falls back to the host's /dev/ttyS<n-1>: these machines may have a real one, and
// tests may run as root. Call it again after a simulator or terminal went with its link.
inline void pointFreePortsAtNothing()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/ventrova/ports");
    QDir().mkpath(folder);
    for (int port = 1; port <= 16; ++port) {
        const QString link = folder + QStringLiteral("/COM%1").arg(port);
        if (!QFileInfo(link).isSymLink() && !QFileInfo::exists(link))
            QFile::link(QString::fromLatin1(NoDevice), link);
    }
}
#endif

// Each test program gets a configuration folder and a data folder of its own, so that no
// test opens a port of the engineer's ports folder ($XDG_CONFIG_HOME/ventrova/ports), finds
// or leaves a log's recovery file ($XDG_DATA_HOME/ventrova), or meets a test beside it.
// Windows takes its folders from the system, not from the environment: there Qt's test
// mode keeps the tests' files apart from the user's.
inline void useOwnConfigFolder()
{
    static QTemporaryDir folder;
    static QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(true);
    // Test mode's folders are the same for every test program: each starts with them empty,
    // as with folders of its own, and finds no journal or settings that another one left.
    for (const auto type : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        const QString path = QStandardPaths::writableLocation(type);
        if (path.endsWith(QLatin1String("/qttest")))
            QDir(path).removeRecursively();
    }
#else
    pointFreePortsAtNothing();
#endif
}

// The offscreen platform's one screen: 1920 x 1080, or what VENTROVA_SCREEN says ("1366x768",
// for the tests of windows on small screens; QT_SCALE_FACTOR scales it as usual).
inline void useTestScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    // The platform's options are separated by colons, so a drive letter would cut the path:
    // on Windows the file lies below the current folder and is named relative to it.
#ifdef Q_OS_WIN
    static QTemporaryDir folder(QDir::current().filePath(QStringLiteral("test-screen-XXXXXX")));
#else
    static QTemporaryDir folder;
#endif
    const QStringList size = qEnvironmentVariable("VENTROVA_SCREEN", QStringLiteral("1920x1080")).split(QLatin1Char('x'));
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.value(0), size.value(1))
                   .toUtf8());
    file.close();
#ifdef Q_OS_WIN
    const QString named = QDir::current().relativeFilePath(path);
#else
    const QString named = path;
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + named.toLocal8Bit());
}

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
    useOwnConfigFolder();
    useTestScreen();
    QApplication app(argc, argv);
    const int failed = (0 + ... + runTestClass<Tests>(argc, argv));
    return failed == 0 ? 0 : 1;
}

// The same for test classes defined in several files, each file giving a factory:
//   QObject* newPagesTest() { return new PagesTest; }   (after #include "PagesTest.moc")
inline int runTestObjects(int argc, char** argv, std::initializer_list<QObject* (*)()> factories)
{
    useOwnConfigFolder();
    useTestScreen();
    QApplication app(argc, argv);
    int failed = 0;
    for (auto factory : factories) {
        QObject* test = factory();
        failed += QTest::qExec(test, argc, argv);
        delete test;
    }
    return failed == 0 ? 0 : 1;
}
