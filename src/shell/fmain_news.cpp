#include "shell/fmain.h"

#include "core/qvsub.h"
#include "core/qvsub_net.h"
#include "core/widgets/qvsub_msg.h"

#include <QAction>
#include <QDesktopServices>
#include <QStyle>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kNoNewsSeen(QDate(2000, 1, 1), QTime(0, 0));

QDateTime storedNewsTime()
{
    try {
        if (!Registry->OpenKey(QString::fromUtf16(kRegistryKey), true))
            return kNoNewsSeen;
        const QDateTime seen = Registry->GetDateTime(u"NewQvInfoTime"_s, kNoNewsSeen);
        Registry->CloseKey();
        return seen;
    } catch (const std::exception&) {
        // The news mark is a hint: unreadable settings count as nothing seen yet.
        return kNoNewsSeen;
    }
}

bool isNewer(const TUrlFileInfo& news, const QDateTime& seen)
{
    return seen == kNoNewsSeen || news.LastModified > seen;
}

// A page that sent neither a time nor a size is taken for missing.
bool pagePresent(const TUrlFileInfo& news)
{
    return news.LastModified.isValid() || news.Size != 0;
}
}

void TfrmMain::SetInternetCheck(std::function<bool()> check)
{
    m_internetCheck = std::move(check);
}

bool TfrmMain::InternetConnected() const
{
    return m_internetCheck ? m_internetCheck() : IsInternetConnected();
}

void TfrmMain::MarkNews(bool newer)
{
    L_bExistNewQvInfo = newer;
    m_mnuQvInfo->setIcon(newer ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : QIcon());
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
    L_bInternetConnected = InternetConnected();
    if (!L_bInternetConnected) {
        L_bCheckingQvInfo = false;
        MsgBox(u"インターネットに繋がりませんでした。\r\n現在、インターネットに接続できない環境でご利用の場合は\r\n"
               u"オプション画面 - 詳細設定2 にて\r\n[Quarvel起動時にインターネットが利用かをチェックしない]の\r\n"
               u"チェックをONにしてください。"_s,
               MB_ICONWARNING);
        return;
    }
    const QDateTime seen = storedNewsTime();
    // The answer arrives later: start-up never waits for the network.
    GetUrlFileInfo(RootSetting(u"QvInfoFileUrl"_s), this, [this, seen](const TUrlFileInfo& news) {
        L_bCheckingQvInfo = false;
        L_bExistQvInfoUpFlg = pagePresent(news);
        if (L_bExistQvInfoUpFlg)
            MarkNews(isNewer(news, seen));
    });
}

void TfrmMain::mnuQvInfoClick()
{
    L_bInternetConnected = InternetConnected();
    if (!L_bInternetConnected) {
        MsgBox(u"インターネットに接続できませんでした。"_s, MB_ICONWARNING);
        return;
    }
    const QDateTime seen = storedNewsTime();
    // The user reads the news now; the time of what was read is recorded when the server
    // answers, so the browser never waits for that answer.
    GetUrlFileInfo(RootSetting(u"QvInfoFileUrl"_s), this, [this, seen](const TUrlFileInfo& news) {
        L_bExistQvInfoUpFlg = pagePresent(news);
        if (!L_bExistQvInfoUpFlg || !isNewer(news, seen))
            return;
        try {
            if (Registry->OpenKey(QString::fromUtf16(kRegistryKey), true)) {
                Registry->WriteDateTime(u"NewQvInfoTime"_s, news.LastModified);
                Registry->CloseKey();
            }
        } catch (const std::exception&) {
            // The mark stays in memory; the program's save at exit reports a settings failure.
        }
        MarkNews(false);
    });
    const QString page = RootSetting(u"QvInfoPageUrl"_s);
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page));
}

bool TfrmMain::NewsMarked() const
{
    return !m_mnuQvInfo->icon().isNull();
}
