#include "LogRecovery.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

QString LogRecoveryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ventrova/recovery.LOG");
}

LogRecoveryFile::LogRecoveryFile(QString path) : m_path(std::move(path)), m_file(m_path) {}

bool LogRecoveryFile::start(const ChartSeries* series)
{
    if (m_kept)
        return false;
    m_sync.wait();
    m_file.close();
    // The samples are the engineer's: for the user alone, as the journal beside them.
    m_openFailure.clear();
    if (!MakePrivateFolder(QFileInfo(m_path).absolutePath()) ||
        !OpenRegularFileForWriting(m_file, m_path, FileMode::Private, QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_openFailure = TakeWriteFailure().reason;
        return false;
    }
    QByteArray bytes = EncodeLogHeader(0);
    if (series)
        bytes += EncodeLog(series).mid(LogHeaderSize);
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return false;
    if (series)
        m_sync.request(m_file.handle()); // samples that a crash has already cost once
    return true;
}

bool LogRecoveryFile::append(double x, const double* ys)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray record = EncodeLogRecord(x, ys);
    if (m_file.write(record) != record.size() || !m_file.flush())
        return false;
    // flush() hands the bytes to the system, which a crash of the program cannot lose;
    // a power loss needs them on the disk too.
    m_sync.request(m_file.handle());
    return true;
}

void LogRecoveryFile::close()
{
    m_sync.wait();
    m_file.close();
}

void LogRecoveryFile::remove()
{
    close();
    if (!m_kept)
        QFile::remove(m_path);
}

void LogRecoveryFile::keep()
{
    close();
    m_kept = true;
}

bool DecodeRecovery(QByteArray bytes, LogPoints& points)
{
    if (bytes.size() < LogHeaderSize ||
        qFromLittleEndian<int32_t>(bytes.constData() + 8) != LogSeriesCount)
        return false;
    // The integer division drops a cut-off tail: ten records and half an eleventh give 10, which
    // replaces the 0 at offset 4.
    const auto whole = static_cast<int32_t>(std::min<qint64>((bytes.size() - LogHeaderSize) / LogRecordSize, INT32_MAX));
    qToLittleEndian<int32_t>(whole, bytes.data() + 4);
    return DecodeLog(bytes, points);
}

FileLoad LoadRecoveryFile(const QString& path, LogPoints& points)
{
    return LoadFile(
        path, LogFileMaxSize, [&points](const QByteArray& bytes) { return DecodeRecovery(bytes, points); },
        LongFile::Refuse);
}
