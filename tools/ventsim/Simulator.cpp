/*
 * Answers a host over a pseudo-terminal as the controller would: incoming bytes are cut into
 * requests, checked and answered from the model. The model has no timer of its own; each request
 * with a good checksum first advances it by the time since the previous one. Replies are not
 * written at once but join m_line, a queue of bytes with due times, which sendDue() empties,
 * restarting its timer while bytes remain. Faults chosen in the options are applied on the way
 * out, except the wrong echo, which changes the stored value.
 */
#include "Simulator.h"

#include <QSocketNotifier>

namespace {

constexpr int RetryMs = 5;       // the host's input queue was full
constexpr int WriteBurstMs = 4;  // bytes leave in small bursts, as from a USB serial adapter

// The limit keeps a log line short when a whole 403-byte frame is shown.
QString hex(const QByteArray& bytes, int limit = 16)
{
    QString text = QString::fromLatin1(bytes.left(limit).toHex(' ').toUpper());
    if (bytes.size() > limit)
        text += QStringLiteral(" ...");
    return text;
}

QString frameName(uint8_t code)
{
    switch (code) {
    case ProcessRequestCode: return QStringLiteral("ProcessRequest");
    case ProcessReply: return QStringLiteral("ProcessReply");
    case ControlsRequestCode: return QStringLiteral("ControlsRequest");
    case ControlsReply: return QStringLiteral("ControlsReply");
    case ControlsWriteCode: return QStringLiteral("ControlsWrite");
    case WriteEcho: return QStringLiteral("WriteEcho");
    case ControlsWrite2Code: return QStringLiteral("ControlsWrite2");
    default: return QStringLiteral("type %1").arg(code);
    }
}

FrameValues decode(const uint8_t* frame)
{
    FrameValues values{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = FrameValue(frame, k);
    return values;
}

QByteArray bytesOf(const Frame& frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data()), FrameLength);
}

} // namespace

Simulator::Simulator(const SimulatorOptions& options, QTextStream& out, QObject* parent)
    : QObject(parent), m_options(options), m_out(out),
      m_model(QDateTime::currentDateTime(), options.coldStart ? ControllerModel::Start::Cold : ControllerModel::Start::Warm)
{
    // Settings from the options are laid over the table's defaults before the first request. Their
    // ids index the block directly and so must lie within it.
    FrameValues controls = m_model.controls();
    for (const auto& [id, value] : m_options.settings)
        controls[id] = value;
    m_model.writeControls(controls);
    m_clock.start();
    // Single shot, because sendDue() works out a new wait each time.
    m_lineTimer.setSingleShot(true);
    m_lineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_lineTimer, &QTimer::timeout, this, &Simulator::sendDue);
}

Simulator::~Simulator() { m_pty.close(); }

bool Simulator::start(QString* error)
{
    // The order is fixed: the link needs an open pseudo-terminal, and the notifier below needs its
    // descriptor.
    if (!m_pty.open(error) || !m_pty.linkAsPort(m_options.port, error))
        return false;
    m_notifier = new QSocketNotifier(m_pty.fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Simulator::receive);
    return true;
}

void Simulator::receive()
{
    uint8_t buffer[1024];
    QByteArray bytes;
    // Reads until nothing waits, so one notification may deliver several requests or part of one.
    for (int got; (got = m_pty.read(buffer, sizeof buffer)) > 0;)
        bytes.append(reinterpret_cast<const char*>(buffer), got);
    for (const RequestReader::Piece& piece : m_reader.feed(bytes, nowUs() / 1000))
        handle(piece);
}

void Simulator::handle(const RequestReader::Piece& piece)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.bytes.constData());
    const int size = static_cast<int>(piece.bytes.size());
    if (piece.kind == RequestReader::Piece::Stray)
        return report(QStringLiteral("<- %1 stray bytes: %2").arg(size).arg(hex(piece.bytes)));
    if (piece.kind == RequestReader::Piece::Unfinished)
        return report(QStringLiteral("<- unfinished %1 (%2 bytes), dropped").arg(frameName(bytes[0])).arg(size));
    // No answer is sent, so the host has to notice by its own timeout.
    if (!ChecksumHolds(bytes, size))
        return report(QStringLiteral("<- %1 with a bad checksum, ignored: %2").arg(frameName(bytes[0]), hex(piece.bytes)));
    answer(piece.bytes);
}

void Simulator::answer(const QByteArray& request)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(request.constData());
    const auto code = static_cast<uint8_t>(request[0]);
    advanceModel(); // every answer and every write meets the unit as it is at this moment
    Frame reply;
    switch (code) {
    case ProcessRequestCode:
        report(QStringLiteral("<- ProcessRequest"));
        reply = BuildFrame(ProcessReply, m_model.process());
        break;
    case ControlsRequestCode:
        report(QStringLiteral("<- ControlsRequest"));
        reply = BuildFrame(ControlsReply, m_model.controls());
        break;
    case ControlsWriteCode: {
        FrameValues values = decode(bytes);
        // A copy, since the block behind controls() is overwritten before the two are compared.
        const FrameValues before = m_model.controls();
        const int k = m_options.wrongEcho;
        // The sum wraps at 16 bits, 32767 becoming -32768. As the mangled value is stored, later
        // ControlsReply frames show it as well as the echo.
        if (k >= 0 && k < ValuesPerBlock) // the controller mangles one value
            values[k] = static_cast<int16_t>(static_cast<uint16_t>(values[k] + 1));
        m_model.writeControls(values);
        report(QStringLiteral("<- ControlsWrite: %1").arg(describeControlsWrite(before, m_model.controls())));
        reply = BuildFrame(WriteEcho, m_model.controls());
        break;
    }
    case ControlsWrite2Code: {
        QList<int> ignored;
        QStringList set;
        for (int id : m_model.writeProcessSettings(bytes, &ignored))
            set << QStringLiteral("%1=%2").arg(id).arg(FrameValue(bytes, id - ControllerModel::ProcessIdBase));
        // Every entry is set, ignored or marked unchanged, so the rest are markers.
        const int markers = ValuesPerBlock - static_cast<int>(set.size() + ignored.size());
        QString line = QStringLiteral("<- ControlsWrite2: %1; %2 unchanged (9F45)")
                           .arg(set.isEmpty() ? QStringLiteral("nothing set") : set.join(' ')).arg(markers);
        for (int id : ignored)
            line += QStringLiteral("; %1 is no setting, ignored").arg(id);
        return report(line); // no answer is defined for it
    }
    default:
        return;
    }
    // With faultEvery at 3, replies 3, 6 and 9 are faulted; at 1 or below, every reply is. A
    // ControlsWrite2 has returned before this and is not counted.
    const bool faulted = ++m_replies % std::max(1, m_options.faultEvery) == 0;
    if (faulted && m_options.silent)
        return report(QStringLiteral("   (silent)"));
    queue(bytesOf(reply), faulted);
}

// Puts a reply on the line, each byte due one byte time after the one before.
void Simulator::queue(const QByteArray& frame, bool faulted)
{
    QByteArray bytes = frame;
    // The checksum is the last byte, so adding one is enough to spoil it.
    if (faulted && m_options.badChecksum)
        bytes.back() = static_cast<char>(bytes.back() + 1);
    if (faulted && m_options.strayBytes > 0)
        bytes.prepend(QByteArray(m_options.strayBytes, '\x55'));
    // Half of the length including stray bytes: a plain 403-byte reply pauses after 201 bytes.
    const int pauseAt = faulted && m_options.pauseMs > 0 ? static_cast<int>(bytes.size()) / 2 : -1;

    // A reply made while an earlier one is still leaving lines up behind it; on an idle line it
    // starts now.
    m_lineFreeUs = std::max(m_lineFreeUs, nowUs());
    for (int i = 0; i < bytes.size(); ++i) {
        if (i == pauseAt)
            m_lineFreeUs += 1000LL * m_options.pauseMs;
        m_lineFreeUs += m_options.byteTimeUs;
        m_line.push_back({m_lineFreeUs, bytes[i]});
    }
    // Named from the untouched frame, as the altered bytes may begin with a stray one.
    report(QStringLiteral("-> %1, %2 bytes%3").arg(frameName(static_cast<uint8_t>(frame[0]))).arg(bytes.size())
               .arg(faulted && (m_options.badChecksum || m_options.strayBytes || m_options.pauseMs)
                        ? QStringLiteral(" (faulted)") : QString()));
    sendDue();
}

void Simulator::sendDue()
{
    QByteArray due;
    const qint64 now = nowUs();
    for (auto it = m_line.begin(); it != m_line.end() && it->dueUs <= now; ++it)
        due.append(it->byte);
    const int sent = due.isEmpty() ? 0 : m_pty.write(reinterpret_cast<const uint8_t*>(due.constData()), static_cast<int>(due.size()));
    // Bytes the host's queue did not accept stay at the front, so the order holds.
    m_line.erase(m_line.begin(), m_line.begin() + sent);
    if (m_line.empty())
        return;
    // Rounded up so that the timer does not fire before the next byte is due: 4200 µs waits 5 ms.
    // Shorter waits are raised to WriteBurstMs, and the bytes falling due meanwhile leave
    // together.
    const qint64 waitMs = sent < due.size() ? RetryMs : (m_line.front().dueUs - now + 999) / 1000;
    m_lineTimer.start(static_cast<int>(std::max<qint64>(WriteBurstMs, waitMs)));
}

void Simulator::advanceModel()
{
    const qint64 now = nowUs();
    // Microseconds become seconds; the unit's clock follows the host's wall clock separately.
    m_model.advance((now - m_modelAtUs) / 1e6, QDateTime::currentDateTime());
    m_modelAtUs = now;
}

QString Simulator::describeControlsWrite(const FrameValues& before, const FrameValues& after) const
{
    QStringList changes;
    for (int k = 0; k < ValuesPerBlock; ++k)
        if (before[k] != after[k])
            changes << QStringLiteral("%1: %2 -> %3").arg(k).arg(before[k]).arg(after[k]);
    return changes.isEmpty() ? QStringLiteral("no value changed") : changes.join(QStringLiteral(", "));
}

void Simulator::report(const QString& line)
{
    if (!m_options.verbose)
        return;
    m_out << line << Qt::endl;
}
