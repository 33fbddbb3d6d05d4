#include "FleetUrl.h"

#include <QDir>
#include <QHostAddress>
#include <QUrl>

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

FleetUrl refused(const QString& why)
{
    FleetUrl url;
    url.problem = why;
    return url;
}

} // namespace

FleetUrl CheckFleetUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refused(QStringLiteral("No fleet server is set: give its URL in Fleet…."));
    // A drive letter (C:\...) or a leading slash is a path, not a URL scheme.
    if (QDir::isAbsolutePath(trimmed) && !trimmed.contains(QLatin1String("://"))) {
        FleetUrl url;
        url.kind = FleetUrl::Path;
        url.address = QDir::cleanPath(trimmed);
        return url;
    }
    const QUrl parsed(trimmed, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || scheme.isEmpty())
        return refused(QStringLiteral("The fleet URL is neither a URL nor a folder."));
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("file"))
        return refused(QStringLiteral("The fleet URL must begin with https:// or name a folder, not %1://.").arg(scheme));
    if (!parsed.userInfo().isEmpty())
        return refused(QStringLiteral("The fleet URL must not hold a user name or token: give them in Fleet…."));
    FleetUrl url;
    url.host = parsed.host();
    url.address = parsed.toString();
    if (scheme == QLatin1String("https")) {
        url.kind = FleetUrl::Https;
        if (url.host.isEmpty())
            return refused(QStringLiteral("The fleet URL names no server."));
        return url;
    }
    if (scheme == QLatin1String("http")) {
        if (!isLoopback(url.host))
            return refused(QStringLiteral("The fleet URL uses plain http:// to %1: the token would travel unencrypted. "
                                          "Use https://.")
                               .arg(url.host));
        url.kind = FleetUrl::LoopbackHttp;
        return url;
    }
    if (scheme == QLatin1String("file") && parsed.isLocalFile()) {
        url.kind = FleetUrl::Path;
        url.address = QDir::cleanPath(parsed.toLocalFile());
        url.host.clear();
        return url;
    }
    return refused(QStringLiteral("The fleet URL file:// must name a folder of this computer or a share."));
}
