/*
 * Gathers bytes until the length implied by the first one is reached; a request split over several
 * feed() calls waits in m_pending between them.
 */
#include "RequestReader.h"

#include "Frames.h"

int RequestReader::requestLength(uint8_t code)
{
    switch (code) {
    case ProcessRequestCode:
    case ControlsRequestCode: return RequestLength;
    case ControlsWriteCode:
    case ControlsWrite2Code: return FrameLength;
    default: return 0;
    }
}

QList<RequestReader::Piece> RequestReader::feed(const QByteArray& bytes, qint64 nowMs)
{
    QList<Piece> pieces;
    // Checked before the new bytes are added, so they are not glued to an abandoned frame.
    if (!m_pending.isEmpty() && nowMs - m_lastArrivalMs > FrameGapMs) {
        pieces.append({Piece::Unfinished, m_pending});
        m_pending.clear();
    }
    m_lastArrivalMs = nowMs;

    QByteArray stray;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (m_pending.isEmpty() && requestLength(byte) == 0) {
            stray.append(c);
            continue;
        }
        // Handed out before the request begins, which keeps the pieces in order of arrival.
        if (!stray.isEmpty()) {
            pieces.append({Piece::Stray, stray});
            stray.clear();
        }
        m_pending.append(c);
        if (m_pending.size() == requestLength(static_cast<uint8_t>(m_pending[0]))) {
            pieces.append({Piece::Request, m_pending});
            m_pending.clear();
        }
    }
    if (!stray.isEmpty())
        pieces.append({Piece::Stray, stray});
    return pieces;
}
