#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Helpers for the tests that program flash: HEX files made by objcopy, the boot loader
// simulator on a pseudo-terminal, and stm32flash as a reference flasher. Tests that use
// them set XDG_CONFIG_HOME to a folder of their own first, so that the COMn links land
// there.
namespace flashtesting {

struct Chunk {
    quint32 address;
    QByteArray data;
};

QByteArray randomBytes(int count, quint32 seed);
// One Intel HEX file holding `chunks`, made by objcopy. False when objcopy fails.
bool writeHex(const QString& path, const QList<Chunk>& chunks);
// What objcopy decodes from a HEX file: the bytes from its lowest address to its
// highest, gaps filled with 0xFF. Empty when objcopy fails.
QByteArray objcopyBinary(const QString& hexPath);

// bootsim, linked as COM`port` in the ports folder, for as long as the object lives.
class BootSimulator {
public:
    ~BootSimulator();
    // Starts it with `options` (for instance --fast) and waits until its port exists.
    bool start(int port, const QStringList& options, const QString& savePath = {});
    // Stops it (it saves the flash when started with a save path); false when it failed.
    bool stop();
    QString output();

private:
    QProcess m_process;
    QByteArray m_output;
};

// Runs stm32flash at `baud`, 8E1, on COM`port` with `arguments`; its exit code, or -1
// when it did not start, crashed or made no progress for 30 s.
int runStm32flash(int port, const QStringList& arguments, QString* output = nullptr, int baud = 19200);

} // namespace flashtesting
