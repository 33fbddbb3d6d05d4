#include "FleetRepo.h"

#include "DiskSync.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <git2.h>
#include <git2/sys/odb_backend.h> // to free a pack backend that no object database took
#include <memory>

namespace {

constexpr char RemoteMain[] = "refs/remotes/origin/main";
constexpr char LocalMain[] = "refs/heads/main";
constexpr char FetchSpec[] = "+refs/heads/main:refs/remotes/origin/main";
constexpr char PushSpec[] = "refs/heads/main:refs/heads/main";
// Every fetch that brings something adds a pack, and libgit2 looks an object up pack by pack.
constexpr int MaxPacks = 16;
// A repack reads and writes the whole clone, and finds each object's difference to its
// neighbours again: about 50 s at a million lines, where a day's sync brings some 56 MB. So the
// clone is packed again once what it holds beyond its last whole pack is more than that pack
// and more than 256 MiB, which nothing on a laptop misses: every fifth such sync at a million
// lines, the rest of the time the 16 packs decide.
constexpr qint64 MinGrowthBytes = qint64(256) << 20;
#ifdef Q_OS_WIN
// libgit2 speaks TLS through WinHTTP, which checks a certificate against Windows' own store and
// takes no file of authorities: a company's authority belongs in that store.
constexpr char TrustHint[] = "Have the company's certificate authority added to Windows' \"Trusted Root Certification "
                             "Authorities\" if it has its own.";
#else
// Where Debian keeps the system's trusted certificate authorities.
constexpr char SystemCertificates[] = "/etc/ssl/certs";
constexpr char TrustHint[] = "Give the company's CA file in Fleet… if it has its own.";
#endif

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;
using Remote = Owned<git_remote, git_remote_free>;
using Commit = Owned<git_commit, git_commit_free>;
using Tree = Owned<git_tree, git_tree_free>;
using TreeBuilder = Owned<git_treebuilder, git_treebuilder_free>;
using Blob = Owned<git_blob, git_blob_free>;
using Signature = Owned<git_signature, git_signature_free>;
using Reference = Owned<git_reference, git_reference_free>;
using RevWalk = Owned<git_revwalk, git_revwalk_free>;
using PackBuilder = Owned<git_packbuilder, git_packbuilder_free>;
using Odb = Owned<git_odb, git_odb_free>;

QString lastError()
{
    const git_error* error = git_error_last();
    return error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

void initialiseOnce()
{
    static const int done = [] {
#ifndef Q_OS_WIN
        // libgit2 writes to sockets without MSG_NOSIGNAL: a server that closes the connection
        // early would end the whole program with SIGPIPE, where a failed write is what it is.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        const int users = git_libgit2_init();
        // A fetch names every object it takes in by the hash of its bytes; hashing a journal of
        // tens of MiB again at each read from the clone adds nothing that the sync's own check
        // (the copy seen, byte for byte, and the hash rule) does not catch.
        git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0);
        return users;
    }();
    Q_UNUSED(done);
}

QByteArray oidText(const git_oid& oid)
{
    char text[GIT_OID_HEXSZ + 1];
    git_oid_tostr(text, sizeof text, &oid);
    return QByteArray(text);
}

// What the callbacks of one fetch or push know, and what they found.
struct Exchange {
    const FleetRemote* remote = nullptr;
    const FleetRepo::Progress* progress = nullptr;
    int credentialsAsked = 0;
    QString certificateProblem;
    QString refusedUpdate; // the server's answer to the update of main
};

int giveCredentials(git_credential** out, const char* url, const char*, unsigned int allowed, void* payload)
{
    auto* exchange = static_cast<Exchange*>(payload);
    // The token goes to the server the engineer named, never to one it was sent on to.
    if (QUrl(QString::fromUtf8(url)).host().compare(exchange->remote->url.host, Qt::CaseInsensitive) != 0)
        return GIT_EAUTH;
    // Asked again: the server refused what was given. libgit2 would ask for ever.
    if (++exchange->credentialsAsked > 1 || !(allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT))
        return GIT_EAUTH;
    if (exchange->remote->user.isEmpty() || exchange->remote->token.isEmpty()) {
        exchange->credentialsAsked = -1; // none to give
        return GIT_EAUTH;
    }
    return git_credential_userpass_plaintext_new(out, exchange->remote->user.toUtf8().constData(),
                                                 exchange->remote->token.toUtf8().constData());
}

// Why a certificate is refused: libgit2 tells only that it is. These are the reasons an
// engineer can act on; the rest is an authority that nobody here trusts.
QString refusalReason(const QSslCertificate& certificate, const QString& host)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (now > certificate.expiryDate())
        return QStringLiteral("it expired on %1").arg(certificate.expiryDate().toString(Qt::ISODate));
    if (now < certificate.effectiveDate())
        return QStringLiteral("it is valid only from %1").arg(certificate.effectiveDate().toString(Qt::ISODate));
    QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    const bool named = std::any_of(names.begin(), names.end(), [&host](const QString& name) {
        if (name.startsWith(QLatin1String("*.")))
            return host.endsWith(name.mid(1), Qt::CaseInsensitive) && host.count(QLatin1Char('.')) == name.count(QLatin1Char('.'));
        return name.compare(host, Qt::CaseInsensitive) == 0;
    });
    if (!named)
        return QStringLiteral("it is made out for %1, not for %2").arg(names.join(QStringLiteral(", ")), host);
    return QStringLiteral("it is not signed by an authority that this computer or the CA file trusts");
}

int checkCertificate(git_cert* cert, int valid, const char* host, void* payload)
{
    if (valid)
        return 0;
    auto* exchange = static_cast<Exchange*>(payload);
    const QString server = QString::fromUtf8(host);
    QString name = server;
    QString why = QStringLiteral("it cannot be checked");
    if (cert->cert_type == GIT_CERT_X509) {
        const auto* x509 = reinterpret_cast<const git_cert_x509*>(cert);
        const QSslCertificate certificate(QByteArray(static_cast<const char*>(x509->data), qsizetype(x509->len)), QSsl::Der);
        if (!certificate.isNull()) {
            name = QStringLiteral("\"%1\" (issued by \"%2\")").arg(certificate.subjectDisplayName(), certificate.issuerDisplayName());
            why = refusalReason(certificate, server);
        }
    }
    exchange->certificateProblem =
        QStringLiteral("The certificate of the fleet server %1, %2, is not trusted: %3. Nothing was sent. %4")
            .arg(server, name, why, QString::fromUtf8(TrustHint));
    return GIT_ECERTIFICATE;
}

int fetchProgress(const git_indexer_progress* stats, void* payload)
{
    auto* exchange = static_cast<Exchange*>(payload);
    if (!exchange->progress || !*exchange->progress)
        return 0;
    return (*exchange->progress)(int(stats->received_objects), int(stats->total_objects)) ? 0 : -1;
}

int pushStatus(const char* refname, const char* status, void* payload)
{
    if (status && qstrcmp(refname, LocalMain) == 0)
        static_cast<Exchange*>(payload)->refusedUpdate = QString::fromUtf8(status);
    return 0;
}

git_remote_callbacks callbacksFor(Exchange& exchange)
{
    git_remote_callbacks callbacks = GIT_REMOTE_CALLBACKS_INIT;
    callbacks.credentials = giveCredentials;
    callbacks.certificate_check = checkCertificate;
    callbacks.transfer_progress = fetchProgress;
    callbacks.push_update_reference = pushStatus;
    callbacks.payload = &exchange;
    return callbacks;
}

// The system's authorities and the company's own: libgit2's TLS library trusts what it is given.
QString trustCertificates(const FleetRemote& remote)
{
    if (remote.url.kind != FleetUrl::Https)
        return {};
#ifdef Q_OS_WIN
    if (!remote.caFile.isEmpty())
        return QStringLiteral("On Windows the fleet trusts the authorities in Windows' certificate store alone, not a CA "
                              "file: clear the CA file in Fleet…. ")
            + QString::fromUtf8(TrustHint);
    return {};
#else
    const QByteArray file = remote.caFile.isEmpty() ? QByteArray() : QFile::encodeName(remote.caFile);
    if (!file.isEmpty() && !QFileInfo(remote.caFile).isReadable())
        return QStringLiteral("The CA file %1 cannot be read.").arg(QDir::toNativeSeparators(remote.caFile));
    const bool system = QFileInfo(QString::fromLatin1(SystemCertificates)).isDir();
    if (file.isEmpty() && !system)
        return {};
    if (git_libgit2_opts(GIT_OPT_SET_SSL_CERT_LOCATIONS, file.isEmpty() ? nullptr : file.constData(),
                         system ? SystemCertificates : nullptr)
        < 0)
        return QStringLiteral("The CA file %1 holds no certificate that can be used: %2")
            .arg(QDir::toNativeSeparators(remote.caFile), lastError());
    return {};
#endif
}

// What went wrong in words for the engineer, the callbacks' findings first.
QString exchangeProblem(const Exchange& exchange, const FleetRemote& remote, const char* doing)
{
    if (!exchange.certificateProblem.isEmpty())
        return exchange.certificateProblem;
    if (exchange.credentialsAsked < 0)
        return QStringLiteral("The fleet server asks for a user name and token: give them in Fleet….");
    if (exchange.credentialsAsked > 1)
        return QStringLiteral("The fleet server refused user \"%1\" with this token: it answered 401 Unauthorized. "
                              "Check the user and token in Fleet….")
            .arg(remote.user);
    const QString where = remote.url.kind == FleetUrl::Path ? QDir::toNativeSeparators(remote.url.address) : remote.url.host;
    return QStringLiteral("Cannot %1 the fleet server %2: %3").arg(QLatin1String(doing), where, lastError());
}

// The server as a remote of the clone, its certificates' authorities set up first.
QString connectTo(git_repository* repo, const FleetRemote& remote, Remote* origin)
{
    if (QString problem = trustCertificates(remote); !problem.isEmpty())
        return problem;
    git_remote* raw = nullptr;
    if (git_remote_create_anonymous(&raw, repo, remote.url.address.toUtf8().constData()) < 0)
        return QStringLiteral("The fleet URL cannot be used: %1").arg(lastError());
    origin->reset(raw);
    return {};
}

// One refspec in the form libgit2 takes it; lives as long as the call that uses it.
class RefSpec {
public:
    explicit RefSpec(const char* spec) : m_text(spec), m_data(m_text.data()), m_array{&m_data, 1} {}
    const git_strarray* array() const { return &m_array; }

private:
    QByteArray m_text;
    char* m_data;
    git_strarray m_array;
};

// The journals folder of `root`; null when it has none.
Tree journalsTree(git_repository* repo, const git_tree* root)
{
    git_tree_entry* folder = nullptr;
    git_tree* journals = nullptr;
    if (!root || git_tree_entry_bypath(&folder, root, "journals") < 0)
        return nullptr;
    if (git_tree_entry_type(folder) == GIT_OBJECT_TREE)
        git_tree_lookup(&journals, repo, git_tree_entry_id(folder));
    git_tree_entry_free(folder);
    return Tree(journals);
}

Tree tipTree(git_repository* repo)
{
    git_oid tip;
    git_commit* commit = nullptr;
    git_tree* tree = nullptr;
    if (git_reference_name_to_id(&tip, repo, RemoteMain) < 0 || git_commit_lookup(&commit, repo, &tip) < 0)
        return nullptr;
    const Commit owned(commit);
    return git_commit_tree(&tree, commit) < 0 ? nullptr : Tree(tree);
}

} // namespace

FleetRepo::FleetRepo(QString folder) : m_folder(std::move(folder)) { initialiseOnce(); }

FleetRepo::~FleetRepo() { git_repository_free(m_repo); }

QString FleetRepo::open()
{
    if (m_repo)
        return {};
    const QByteArray path = QFile::encodeName(m_folder);
    if (git_repository_open_bare(&m_repo, path.constData()) == 0)
        return {};
    if (!QDir().mkpath(m_folder) || git_repository_init(&m_repo, path.constData(), 1) < 0)
        return QStringLiteral("Cannot make the fleet's copy in %1: %2").arg(QDir::toNativeSeparators(m_folder), lastError());
    return {};
}

QString FleetRepo::fetch(const FleetRemote& remote, const Progress& progress)
{
    Remote origin;
    if (QString problem = connectTo(m_repo, remote, &origin); !problem.isEmpty())
        return problem;
    Exchange exchange;
    exchange.remote = &remote;
    exchange.progress = &progress;
    git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
    options.callbacks = callbacksFor(exchange);
    options.download_tags = GIT_REMOTE_DOWNLOAD_TAGS_NONE;
    options.prune = GIT_FETCH_PRUNE; // a server without main has no journals
    options.follow_redirects = GIT_REMOTE_REDIRECT_NONE; // the token stays with the server named
    const RefSpec spec(FetchSpec);
    if (git_remote_fetch(origin.get(), spec.array(), &options, nullptr) < 0)
        return exchangeProblem(exchange, remote, "fetch from");
    return {};
}

QMap<QString, QByteArray> FleetRepo::journalBlobs() const
{
    QMap<QString, QByteArray> blobs;
    const Tree root = tipTree(m_repo);
    const Tree journals = journalsTree(m_repo, root.get());
    for (size_t i = 0, count = journals ? git_tree_entrycount(journals.get()) : 0; i < count; ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(journals.get(), i);
        if (git_tree_entry_type(entry) == GIT_OBJECT_BLOB)
            blobs.insert(QStringLiteral("journals/") + QString::fromUtf8(git_tree_entry_name(entry)), oidText(*git_tree_entry_id(entry)));
    }
    return blobs;
}

bool FleetRepo::readBlob(const QByteArray& blobId, qint64 limit, QByteArray* bytes) const
{
    git_oid oid;
    git_blob* blob = nullptr;
    bytes->clear();
    if (git_oid_fromstr(&oid, blobId.constData()) < 0)
        return false;
    // The header first: a planted giant is refused before it is read.
    git_odb* odb = nullptr;
    size_t size = 0;
    git_object_t type;
    const bool header = git_repository_odb(&odb, m_repo) == 0 && git_odb_read_header(&size, &type, odb, &oid) == 0;
    git_odb_free(odb);
    if (!header || type != GIT_OBJECT_BLOB || qint64(size) > limit || git_blob_lookup(&blob, m_repo, &oid) < 0)
        return false;
    const Blob owned(blob);
    *bytes = QByteArray(static_cast<const char*>(git_blob_rawcontent(blob)), qsizetype(git_blob_rawsize(blob)));
    return true;
}

QByteArray FleetRepo::blobIdOf(const QByteArray& bytes)
{
    git_oid oid;
    git_odb_hash(&oid, bytes.constData(), size_t(bytes.size()), GIT_OBJECT_BLOB);
    return oidText(oid);
}

bool FleetRepo::readsInParallel()
{
    initialiseOnce();
    return git_libgit2_features() & GIT_FEATURE_THREADS;
}

QString FleetRepo::commit(const QMap<QString, QByteArray>& files, const QString& message, bool* made)
{
    *made = false;
    const Tree root = tipTree(m_repo);
    const Tree journals = journalsTree(m_repo, root.get());
    git_treebuilder* raw = nullptr;
    if (git_treebuilder_new(&raw, m_repo, journals.get()) < 0)
        return lastError();
    const TreeBuilder builder(raw);
    bool changed = false;
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString name = QFileInfo(file.key()).fileName();
        git_oid blob;
        if (git_blob_create_from_buffer(&blob, m_repo, file->constData(), size_t(file->size())) < 0)
            return lastError();
        const git_tree_entry* old = git_treebuilder_get(builder.get(), name.toUtf8().constData());
        if (old && git_oid_equal(git_tree_entry_id(old), &blob))
            continue;
        if (git_treebuilder_insert(nullptr, builder.get(), name.toUtf8().constData(), &blob, GIT_FILEMODE_BLOB) < 0)
            return lastError();
        changed = true;
    }
    if (!changed)
        return {};
    git_oid journalsTree, rootTree, commitId;
    git_treebuilder* rootRaw = nullptr;
    if (git_treebuilder_write(&journalsTree, builder.get()) < 0 || git_treebuilder_new(&rootRaw, m_repo, root.get()) < 0)
        return lastError();
    const TreeBuilder rootBuilder(rootRaw);
    git_tree* newTree = nullptr;
    if (git_treebuilder_insert(nullptr, rootBuilder.get(), "journals", &journalsTree, GIT_FILEMODE_TREE) < 0
        || git_treebuilder_write(&rootTree, rootBuilder.get()) < 0 || git_tree_lookup(&newTree, m_repo, &rootTree) < 0)
        return lastError();
    const Tree tree(newTree);
    git_signature* rawSignature = nullptr;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    if (git_signature_now(&rawSignature, "ventdesk on " + host, "ventdesk@" + host + ".invalid") < 0)
        return lastError();
    const Signature signature(rawSignature);
    git_oid tip;
    git_commit* parent = nullptr;
    if (git_reference_name_to_id(&tip, m_repo, RemoteMain) == 0 && git_commit_lookup(&parent, m_repo, &tip) < 0)
        return lastError();
    const Commit ownedParent(parent);
    const git_commit* parents[] = {parent};
    if (git_commit_create(&commitId, m_repo, nullptr, signature.get(), signature.get(), "UTF-8", message.toUtf8().constData(),
                          tree.get(), parent ? 1 : 0, parents)
        < 0)
        return lastError();
    git_reference* main = nullptr;
    if (git_reference_create(&main, m_repo, LocalMain, &commitId, 1, "ventdesk: journals") < 0)
        return lastError();
    git_reference_free(main);
    *made = true;
    return {};
}

QString FleetRepo::push(const FleetRemote& remote, bool* rejected)
{
    *rejected = false;
    Remote origin;
    if (QString problem = connectTo(m_repo, remote, &origin); !problem.isEmpty())
        return problem;
    Exchange exchange;
    exchange.remote = &remote;
    git_push_options options = GIT_PUSH_OPTIONS_INIT;
    options.callbacks = callbacksFor(exchange);
    options.follow_redirects = GIT_REMOTE_REDIRECT_NONE;
    const RefSpec spec(PushSpec);
    const int result = git_remote_push(origin.get(), spec.array(), &options);
    // libgit2 refuses a push that is not a fast-forward of what the server showed; the
    // server refuses one that lost a race since.
    if (result == GIT_ENONFASTFORWARD || (result == 0 && !exchange.refusedUpdate.isEmpty())) {
        *rejected = true;
        return exchange.refusedUpdate.isEmpty() ? lastError() : exchange.refusedUpdate;
    }
    if (result < 0)
        return exchangeProblem(exchange, remote, "send to");
    return {};
}

namespace {

QString packFolder(const QString& repo) { return repo + QStringLiteral("/objects/pack"); }

// The folders objects/00 ... objects/ff of the loose objects.
QStringList looseFolders(const QString& repo)
{
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{2}$"));
    QStringList folders;
    const QDir objects(repo + QStringLiteral("/objects"));
    for (const QString& entry : objects.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.match(entry).hasMatch())
            folders << objects.filePath(entry);
    return folders;
}

bool syncFileToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && SyncToDisk(file.handle());
}

// The tip of every reference: what the new pack must hold, with all that they reach.
QList<git_oid> referenceTips(git_repository* repo)
{
    QList<git_oid> tips;
    git_strarray names{};
    if (git_reference_list(&names, repo) < 0)
        return tips;
    for (size_t i = 0; i < names.count; ++i) {
        git_oid tip;
        if (git_reference_name_to_id(&tip, repo, names.strings[i]) == 0)
            tips.append(tip);
    }
    git_strarray_dispose(&names);
    return tips;
}

// Whether the pack of index `idx` alone holds `count` objects, every tip among them.
bool packHolds(const QString& idx, size_t count, const QList<git_oid>& tips)
{
    git_odb* rawOdb = nullptr;
    git_odb_backend* backend = nullptr;
    if (git_odb_new(&rawOdb) < 0)
        return false;
    const Odb odb(rawOdb);
    if (git_odb_backend_one_pack(&backend, QFile::encodeName(idx).constData()) < 0)
        return false;
    if (git_odb_add_backend(odb.get(), backend, 1) < 0) {
        backend->free(backend);
        return false;
    }
    size_t found = 0;
    const auto counted = [](const git_oid*, void* payload) {
        ++*static_cast<size_t*>(payload);
        return 0;
    };
    if (git_odb_foreach(odb.get(), counted, &found) < 0 || found != count)
        return false;
    return std::all_of(tips.begin(), tips.end(), [&odb](const git_oid& tip) { return git_odb_exists(odb.get(), &tip) == 1; });
}

} // namespace

FleetStore FleetRepo::store() const
{
    FleetStore store;
    const QDir packs(packFolder(m_folder));
    for (const QFileInfo& pack : packs.entryInfoList({QStringLiteral("pack-*.pack")}, QDir::Files)) {
        const qint64 bytes = pack.size() + QFileInfo(packs.filePath(pack.completeBaseName() + QStringLiteral(".idx"))).size();
        ++store.packs;
        store.packBytes += bytes;
        store.largestPack = std::max(store.largestPack, bytes);
    }
    for (const QString& folder : looseFolders(m_folder))
        for (const QFileInfo& object : QDir(folder).entryInfoList(QDir::Files)) {
            ++store.looseObjects;
            store.looseBytes += object.size();
        }
    return store;
}

bool FleetRepo::needsRepack(const FleetStore& store)
{
    const qint64 grown = store.bytes() - store.largestPack;
    return store.packs > MaxPacks || (grown > store.largestPack && grown > MinGrowthBytes);
}

QString FleetRepo::repack()
{
    const QList<git_oid> tips = referenceTips(m_repo);
    if (tips.isEmpty())
        return {}; // an empty clone: nothing to keep, nothing to pack
    git_revwalk* rawWalk = nullptr;
    git_packbuilder* rawBuilder = nullptr;
    if (git_revwalk_new(&rawWalk, m_repo) < 0)
        return lastError();
    const RevWalk walk(rawWalk);
    for (const git_oid& tip : tips)
        if (git_revwalk_push(walk.get(), &tip) < 0)
            return lastError();
    if (git_packbuilder_new(&rawBuilder, m_repo) < 0)
        return lastError();
    const PackBuilder builder(rawBuilder);
    // Half the cores at most: the repack runs beside a visit, and the engineer's window and
    // the poll must keep a core of their own while it takes its tens of seconds.
    git_packbuilder_set_threads(builder.get(), unsigned(std::max(1, QThread::idealThreadCount() / 2)));
    const QString folder = packFolder(m_folder);
    if (git_packbuilder_insert_walk(builder.get(), walk.get()) < 0
        || git_packbuilder_write(builder.get(), QFile::encodeName(folder).constData(), 0, nullptr, nullptr) < 0)
        return QStringLiteral("Cannot pack the fleet's copy: %1").arg(lastError());
    const QString kept = QStringLiteral("pack-") + QString::fromLatin1(git_packbuilder_name(builder.get()));
    const QString base = folder + QLatin1Char('/') + kept;
    // The new pack on the disk, and found whole, before anything it replaces goes.
    if (!syncFileToDisk(base + QStringLiteral(".pack")) || !syncFileToDisk(base + QStringLiteral(".idx"))
        || !SyncFolderToDisk(folder))
        return QStringLiteral("Cannot put the fleet's new pack on the disk.");
    if (!packHolds(base + QStringLiteral(".idx"), git_packbuilder_object_count(builder.get()), tips))
        return QStringLiteral("The fleet's new pack does not hold every object; the old ones are kept.");
    // Closed while the old files go: Windows removes no file that is mapped.
    git_repository_free(m_repo);
    m_repo = nullptr;
    // An index first: a pack without one is never read, one without its pack would be.
    QStringList others = QDir(folder).entryList(QDir::Files);
    others.removeIf([&kept](const QString& name) { return name.startsWith(kept + QLatin1Char('.')); });
    std::stable_partition(others.begin(), others.end(), [](const QString& name) { return name.endsWith(QLatin1String(".idx")); });
    for (const QString& name : others)
        QFile::remove(folder + QLatin1Char('/') + name); // one left behind goes at the next repack
    for (const QString& loose : looseFolders(m_folder))
        QDir(loose).removeRecursively();
    return open();
}
