/*
 * Makes test images and runs the two programs a flashing test needs, each as a child process. An
 * image goes from random bytes through objcopy to one HEX file, and back through objcopy to plain
 * bytes for comparison. A simulator object must have started before stm32flash can open its port,
 * and its saved flash is complete only once the simulator has stopped. Failures come back as
 * false, an empty array or -1, so the calling test decides what they mean.
 */
#include "FlashTesting.h"
#include "ComPort.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace flashtesting {

namespace {

// Limits a single wait, not a whole job: a loop that waits again gets the full minute again.
constexpr int ProcessTimeoutMs = 60000;
// stm32flash reports each block it writes or reads as it goes: it has failed only once it
// stands still this long. Load may make a whole upload as slow as it likes.
constexpr int StallTimeoutMs = 30000;

// True only for a normal exit with code 0 within the time limit. `output` is filled on failure
// too, with stdout and stderr mixed.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(ProcessTimeoutMs);
    if (output)
        *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The same seed gives the same bytes, so a failing test can be repeated.
QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

bool writeHex(const QString& path, const QList<Chunk>& chunks)
{
    QTemporaryDir work;
    QByteArray joined;
    for (const Chunk& chunk : chunks) {
        const QString binary = work.filePath(QStringLiteral("chunk.bin"));
        const QString hex = work.filePath(QStringLiteral("chunk.hex"));
        QFile file(binary);
        if (!file.open(QIODevice::WriteOnly) || file.write(chunk.data) != chunk.data.size())
            return false;
        // Closing flushes Qt's buffer; objcopy would otherwise read a file that is still short.
        file.close();
        // Raw binary input starts at address 0, so the shift equals the chunk's address: 134217728
        // becomes 0x8000000.
        const QString address = QStringLiteral("0x") + QString::number(chunk.address, 16);
        if (!run(QStringLiteral("objcopy"),
                 {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"), QStringLiteral("ihex"),
                  QStringLiteral("--change-addresses=") + address, binary, hex}))
            return false;
        // Everything but the end record; one end record closes the joined file.
        for (const QByteArray& line : readFile(hex).split('\n'))
            if (line.startsWith(':') && !line.startsWith(":00000001"))
                joined += line + '\n';
    }
    // The checksum brings the record's byte sum to 0 modulo 256: 00+00+00+01 is 1, and 1+FF is
    // 0x100.
    joined += ":00000001FF\n";
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(joined) == joined.size();
}

QByteArray objcopyBinary(const QString& hexPath)
{
    QTemporaryDir work;
    const QString binary = work.filePath(QStringLiteral("image.bin"));
    if (!run(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"),
                                          QStringLiteral("binary"), QStringLiteral("--gap-fill=0xff"), hexPath, binary}))
        return {};
    return readFile(binary);
}

BootSimulator::~BootSimulator() { stop(); }

bool BootSimulator::start(int port, const QStringList& options, const QString& savePath)
{
    QStringList arguments = options;
    // Comes after the caller's options because the parser takes the last value given, so `port`
    // wins over a --port among them.
    arguments << QStringLiteral("--port") << QString::number(port);
    if (!savePath.isEmpty())
        arguments << QStringLiteral("--save") << savePath;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(BOOTSIM_PATH), arguments);
    // The first line comes once the port is linked.
    while (!m_output.contains('\n')) {
        if (!m_process.waitForReadyRead(ProcessTimeoutMs))
            return false;
        m_output += m_process.readAll();
    }
    // Start-up errors also begin with "bootsim: ", so the match has to reach as far as COM.
    return m_output.startsWith("bootsim: COM");
}

bool BootSimulator::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    // SIGTERM lets bootsim leave its loop, save the flash and return 0; a kill would skip the
    // save.
    m_process.terminate();
    const bool finished = m_process.waitForFinished(ProcessTimeoutMs);
    m_output += m_process.readAll();
    return finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString BootSimulator::output()
{
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

int runStm32flash(int port, const QStringList& arguments, QString* output, int baud)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for this child alone, replacing any inherited LD_PRELOAD.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KEEP_TERMIOS_PATH));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("stm32flash"),
                  QStringList{QStringLiteral("-b"), QString::number(baud), QStringLiteral("-m"), QStringLiteral("8e1")}
                      + arguments + QStringList{ComPort::devicePath(port)});
    if (!process.waitForStarted(ProcessTimeoutMs))
        return -1;
    QByteArray said;
    while (process.state() != QProcess::NotRunning) {
        // Each piece of output restarts the 30 s. False can also mean the process ended, hence the
        // second look at its state.
        if (process.waitForReadyRead(StallTimeoutMs)) {
            said += process.readAll();
        } else if (process.state() != QProcess::NotRunning) { // no word for too long
            // A killed process counts as crashed, so the result below becomes -1.
            process.kill();
            process.waitForFinished(ProcessTimeoutMs);
            said += "\n(stopped: no progress for " + QByteArray::number(StallTimeoutMs / 1000) + " s)\n";
        }
    }
    said += process.readAll();
    if (output)
        *output = QString::fromLocal8Bit(said);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace flashtesting
