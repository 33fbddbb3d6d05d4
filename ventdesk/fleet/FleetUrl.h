#pragma once
#include <QString>

// Where the fleet's repository lives, as the engineer typed it in [Fleet] Url.
struct FleetUrl {
    enum Kind { Https, LoopbackHttp, Path };
    Kind kind = Https;
    QString address; // what libgit2 is given: the URL, or the folder of a file share
    QString host;    // the server's host name (empty for a path)
    QString problem; // why it cannot be used; empty when it can
    bool usable() const { return problem.isEmpty(); }
};

// Accepts https://host/..., http:// only to a loopback address (a test or a tunnel on this
// machine: anything else would carry the token in the clear), and an absolute path or
// file:// URL of a bare repository on a share. Anything else is refused with the reason.
FleetUrl CheckFleetUrl(const QString& text);
