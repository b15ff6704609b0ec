/*
 * Answers two questions about the network: whether the machine seems to be online, and when a web
 * page last changed and how long it is. The online test prefers the platform's reachability report
 * and looks at the network interfaces only when that report is missing or unknown. The page query
 * runs asynchronously: a HEAD request goes out, its finished signal leads to the header check, and
 * the outcome reaches the caller's callback. Failure has no separate channel, so a
 * default-constructed answer stands for each kind of it.
 */
#include "core/qvsub_net.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Milliseconds without transfer progress before Qt aborts the request; the abort also ends in
// finished, so the callback still gets its empty answer.
constexpr int kTimeoutMs = 15000;

bool anyInterfaceUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !nic.addressEntries().isEmpty())
            return true;
    }
    return false;
}

// The proxies the user configured for the system (http_proxy and its kin), asked per request
// instead of changing the application-wide proxy setting.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

TUrlFileInfo readAnswer(QNetworkReply& reply)
{
    TUrlFileInfo info;
    if (reply.error() != QNetworkReply::NoError)
        return info;
    // Both headers or nothing: a time without a size is no answer.
    if (!reply.hasRawHeader("Last-Modified") || !reply.hasRawHeader("Content-Length"))
        return info;
    const QDateTime modified = reply.header(QNetworkRequest::LastModifiedHeader).toDateTime();
    bool ok = false;
    // Parsed from the raw header so that ok exposes malformed text. A length of 3000000000 parses
    // but exceeds 2147483647, so the whole answer is dropped, the time included.
    const qlonglong length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (!modified.isValid() || !ok || length < 0 || length > std::numeric_limits<qint32>::max())
        return info;
    info.LastModified = SystemTimeToLocalDateTime(modified);
    info.Size = static_cast<qint32>(length);
    return info;
}
}

bool IsInternetConnected()
{
    // instance() is null until a backend has been loaded, so loading is attempted only while there
    // is none.
    if (QNetworkInformation::instance()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        const auto reach = QNetworkInformation::instance()->reachability();
        if (reach != QNetworkInformation::Reachability::Unknown)
            return reach != QNetworkInformation::Reachability::Disconnected;
    }
    return anyInterfaceUp();
}

void GetUrlFileInfo(const QString& URL, QObject* context, std::function<void(const TUrlFileInfo&)> done)
{
    const QUrl url(URL);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s)) {
        // The zero timer defers done to the event loop, which keeps the callback asynchronous even
        // for a rejected address.
        QTimer::singleShot(0, context, [done] { done(TUrlFileInfo()); });
        return;
    }
    auto* manager = new QNetworkAccessManager(context);
    // The manager takes ownership of the factory, so nothing here deletes it.
    manager->setProxyFactory(new SystemProxies);
    QNetworkRequest request(url);
    // The point is to see a change on the server: neither our cache nor a proxy's may answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = manager->head(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, manager, done] {
        const TUrlFileInfo info = readAnswer(*reply);
        reply->deleteLater();
        manager->deleteLater();
        done(info);
    });
}

QDateTime SystemTimeToLocalDateTime(const QDateTime& Time)
{
    if (!Time.isValid())
        return QDateTime();
    // Whatever zone Time carries is ignored: 09:00 becomes 18:00 on a machine at UTC+9.
    return QDateTime(Time.date(), Time.time(), QTimeZone::utc()).toLocalTime();
}
