#pragma once
#include "FleetUrl.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>

struct git_repository;

// The clone's objects on the disk.
struct FleetStore {
    int packs = 0;
    qint64 packBytes = 0;   // .pack and .idx files together
    qint64 largestPack = 0; // the .pack and .idx of the largest pack: the clone as last packed whole
    int looseObjects = 0;
    qint64 looseBytes = 0;
    qint64 bytes() const { return packBytes + looseBytes; }
};

// What a sync tells the server: where it is, and who asks. The token stays in memory.
struct FleetRemote {
    FleetUrl url;
    QString user;
    QString token;
    QString caFile; // PEM of the company's own CA, trusted beside the system's; may be empty
};

// The laptop's clone of the fleet repository, a bare repository in the data folder, through
// libgit2. Only the branch main of the server is used. Not thread-safe: one sync at a time
// (FleetSync's thread). Every call returns empty on success, else what went wrong, in words
// an engineer can act on; no secret is ever part of it.
class FleetRepo {
public:
    // `progress(received, total)` is told during a fetch; returning false cancels it.
    using Progress = std::function<bool(int received, int total)>;

    explicit FleetRepo(QString folder);
    ~FleetRepo();
    FleetRepo(const FleetRepo&) = delete;
    FleetRepo& operator=(const FleetRepo&) = delete;

    // Opens the clone, making it the first time.
    QString open();
    // Brings the server's main as it stands now.
    QString fetch(const FleetRemote& remote, const Progress& progress = {});
    // The files below journals/ in the server's main as last fetched, by path: each as the
    // id of its blob, so that an unchanged file need not be read again.
    QMap<QString, QByteArray> journalBlobs() const;
    // The bytes of a blob; empty and false when it is missing or larger than `limit`.
    bool readBlob(const QByteArray& blobId, qint64 limit, QByteArray* bytes) const;
    // The blob id git gives `bytes`.
    static QByteArray blobIdOf(const QByteArray& bytes);
    // Whether two FleetRepo of one folder may read blobs on two threads at once (libgit2 built
    // with threads).
    static bool readsInParallel();

    // A commit on top of the server's main as last fetched, in which each path of `files`
    // holds its bytes; nothing happens when they hold them already (`made` false).
    QString commit(const QMap<QString, QByteArray>& files, const QString& message, bool* made);
    // Pushes that commit to main. `rejected` is set when the server refused it as not a
    // fast-forward (another laptop pushed first): fetch, commit and push again.
    QString push(const FleetRemote& remote, bool* rejected);

    // What the clone holds on the disk now.
    FleetStore store() const;
    // Whether the clone has grown enough since it was last packed whole to be packed again.
    static bool needsRepack(const FleetStore& store);
    // Writes one pack of every object that a reference of the clone reaches, and only once it
    // is on the disk, complete with its index, and found to hold every object it was given,
    // removes every other pack and every loose object. A crash at any point leaves a usable
    // clone: at worst the old objects beside the new pack, which the next repack removes.
    QString repack();

private:
    QString m_folder;
    git_repository* m_repo = nullptr;
};
