#include "shell/fmain.h"

#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"

#include <QAction>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QStyle>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kNoNewsSeen(QDate(2000, 1, 1), QTime(0, 0));

QDateTime storedNewsTime()
{
    if (!Registry->OpenKey(QString::fromUtf16(kRegistryKey), true))
        return kNoNewsSeen;
    const QDateTime seen = Registry->GetDateTime(u"NewQvInfoTime"_s, kNoNewsSeen);
    Registry->CloseKey();
    return seen;
}

// Only a backend that knows the machine is offline says no; without one we simply try.
bool IsInternetConnected()
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// Asks the news file's Last-Modified time and length without fetching it; both 0 on failure.
void probeNewsFile(QObject* context, const QUrl& url, const std::function<void(const QDateTime&, qint64)>& done)
{
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = manager->head(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, manager, done] {
        QDateTime modified;
        qint64 length = 0;
        if (reply->error() == QNetworkReply::NoError) {
            modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toLocalTime();
            length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        }
        reply->deleteLater();
        manager->deleteLater();
        done(modified, length);
    });
}
}

void TfrmMain::SetNewsProbe(NewsProbe probe)
{
    m_newsProbe = std::move(probe);
}

void TfrmMain::prcCheckQVInfoUpdated()
{
    if (L_bCheckingQvInfo)
        return;
    if (!((L_bQvInfoInitCheck || L_bInternetConnected) && (L_bQvInfoInitCheck || L_bExistQvInfoUpFlg)))
        return;
    L_bCheckingQvInfo = true;
    L_bQvInfoInitCheck = false;
    L_bExistNewQvInfo = false;
    L_bInternetConnected = m_newsProbe ? true : IsInternetConnected();
    if (!L_bInternetConnected) {
        L_bCheckingQvInfo = false;
        MsgBox(u"インターネットに繋がりませんでした。\r\n現在、インターネットに接続できない環境でご利用の場合は\r\n"
               u"オプション画面 - 詳細設定2 にて\r\n[Quarvel起動時にインターネットが利用かをチェックしない]の\r\n"
               u"チェックをONにしてください。"_s,
               MB_ICONWARNING);
        return;
    }
    const QDateTime seen = storedNewsTime();
    const auto done = [this, seen](const QDateTime& modified, qint64 length) {
        L_bCheckingQvInfo = false;
        if (!modified.isValid() && length == 0) {
            L_bExistQvInfoUpFlg = false;
            return;
        }
        L_bExistQvInfoUpFlg = true;
        L_bExistNewQvInfo = seen == kNoNewsSeen || (modified.isValid() && modified > seen);
        m_newsTime = modified;
        m_mnuQvInfo->setIcon(L_bExistNewQvInfo ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : QIcon());
    };
    const QUrl address(RootSetting(u"QvInfoFileUrl"_s));
    if (!address.isValid() || address.isEmpty()) {
        done(QDateTime(), 0);
        return;
    }
    // The answer arrives later: start-up never waits for the network.
    if (m_newsProbe)
        m_newsProbe(address, done);
    else
        probeNewsFile(this, address, done);
}

void TfrmMain::mnuQvInfoClick()
{
    if (L_bExistNewQvInfo && m_newsTime.isValid()) {
        try {
            if (Registry->OpenKey(QString::fromUtf16(kRegistryKey), true)) {
                Registry->WriteDateTime(u"NewQvInfoTime"_s, m_newsTime);
                Registry->CloseKey();
            }
        } catch (const SettingsError&) {
        }
        L_bExistNewQvInfo = false;
        m_mnuQvInfo->setIcon(QIcon());
    }
    const QString page = RootSetting(u"QvInfoPageUrl"_s);
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page));
}

bool TfrmMain::NewsMarked() const
{
    return !m_mnuQvInfo->icon().isNull();
}
