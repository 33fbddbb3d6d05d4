#pragma once
#include <QByteArray>
#include <QList>

// The controller's side of framing: cuts the requests of ventdesk out of the byte
// stream. A request's length follows from its first byte (3 for the two read requests,
// 403 for the two write frames); bytes that cannot start a request are stray, and a
// frame left unfinished for longer than FrameGapMs is given up.
class RequestReader {
public:
    static constexpr qint64 FrameGapMs = 50; // a sender hands a whole frame over at once

    struct Piece {
        enum Kind { Request, Stray, Unfinished } kind;
        QByteArray bytes;
    };

    // The bytes received at `nowMs`; returns what they complete, in order of arrival.
    QList<Piece> feed(const QByteArray& bytes, qint64 nowMs);

    // 3 or 403 for a request code, 0 for any other byte.
    static int requestLength(uint8_t code);

private:
    QByteArray m_pending;
    qint64 m_lastArrivalMs = 0;
};
