/*
 * Checks the asynchronous page query GetUrlFileInfo and the UTC conversion
 * SystemTimeToLocalDateTime. Most query tests go through askPage, which runs the event loop until
 * the callback delivers a TUrlFileInfo, with a loopback server supplying chosen headers and
 * status. Failure is also delivered as an answer, with an invalid time and size 0; only destroying
 * the context object suppresses the callback.
 */
#include "core/qvsub_net.h"

#include "support/loopbackhttp.h"
#include "support/qvtest.h"

#include <QObject>
#include <QTest>
#include <QTimeZone>

#include <optional>

#include <time.h>

namespace qvsub_net_test {

using namespace Qt::StringLiterals;

namespace {
// Runs GetUrlFileInfo and waits for its answer.
std::optional<TUrlFileInfo> askPage(const QString& url)
{
    // The callback writes to a local by reference, so the context is local too: once it is gone, a
    // late reply after a timeout must not call back.
    QObject context;
    std::optional<TUrlFileInfo> answer;
    GetUrlFileInfo(url, &context, [&answer](const TUrlFileInfo& info) { answer = info; });
    // Holds for unusable addresses too, so callers can rely on the callback never running inside
    // their own call.
    EXPECT_FALSE(answer) << "the answer never comes before the call returns";
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000))
        ADD_FAILURE() << "no answer for " << url.toStdString();
    return answer;
}

// The same moment as the Last-Modified header that the server sends in the cases below.
const QDateTime kPublishedUtc(QDate(2026, 3, 1), QTime(9, 30, 15), QTimeZone::utc());
}

TEST(GetUrlFileInfo, NeedsBothHeaders)
{
    struct Case { const char* why; QList<QByteArray> headers; QByteArray status; bool present; };
    const Case cases[] = {
        {"both headers", {"Last-Modified: Sun, 01 Mar 2026 09:30:15 GMT", "Content-Length: 1234"}, "200 OK", true},
        {"only Last-Modified", {"Last-Modified: Sun, 01 Mar 2026 09:30:15 GMT"}, "200 OK", false},
        {"only Content-Length", {"Content-Length: 1234"}, "200 OK", false},
        {"unreadable time", {"Last-Modified: yesterday", "Content-Length: 1234"}, "200 OK", false},
        {"page missing", {"Last-Modified: Sun, 01 Mar 2026 09:30:15 GMT", "Content-Length: 1234"},
         "404 Not Found", false},
    };
    // The result is all or nothing: with only Content-Length: 1234 the size is still reported as
    // 0, and a 404 discards two good headers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoopbackHttpServer server(c.headers, c.status);
        const std::optional<TUrlFileInfo> info = askPage(server.url());
        ASSERT_TRUE(info);
        if (c.present) {
            EXPECT_EQ(info->LastModified, kPublishedUtc.toLocalTime());
            // QDateTime equality compares moments, so a UTC value would pass the line above; this
            // checks that the result is really in local time.
            EXPECT_EQ(info->LastModified.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(info->Size, 1234);
        } else {
            EXPECT_FALSE(info->LastModified.isValid());
            EXPECT_EQ(info->Size, 0);
        }
        // Each case has its own server, so exactly one request is expected: a HEAD, with no second
        // try by GET.
        ASSERT_EQ(server.requests().size(), 1);
        const QByteArray head = server.requests().front();
        EXPECT_TRUE(head.startsWith("HEAD /news.txt ")) << head.toStdString();
        EXPECT_TRUE(head.contains("Cache-Control: no-cache")) << "past every cache";
    }
}

TEST(GetUrlFileInfo, ZerosWithoutServerOrWebAddress)
{
    for (const QString& url : {closedLoopbackUrl(), QString(), u"file:///etc/os-release"_s, u"not a url"_s}) {
        SCOPED_TRACE(url.toStdString());
        const std::optional<TUrlFileInfo> info = askPage(url);
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->LastModified.isValid());
        EXPECT_EQ(info->Size, 0);
    }
}

TEST(GetUrlFileInfo, NoAnswerAfterItsContextIsGone)
{
    LoopbackHttpServer server({"Last-Modified: Sun, 01 Mar 2026 09:30:15 GMT", "Content-Length: 1"});
    bool called = false;
    {
        QObject context;
        GetUrlFileInfo(server.url(), &context, [&called](const TUrlFileInfo&) { called = true; });
    }
    // Runs the event loop so that a reply could still arrive; called and server live outside the
    // inner block, so a wrong late callback would be seen here.
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

TEST(SystemTimeToLocalDateTime, ReadsTheTimeAsUtc)
{
    // In a zone nine hours ahead of UTC, whatever zone the test machine is in.
    const QByteArray oldZone = qgetenv("TZ");
    // qgetenv returns an empty array for both an unset and an empty TZ, so this flag decides
    // between restoring and unsetting it.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // POSIX counts offsets west of UTC, hence the minus for a zone ahead of it. tzset makes the C
    // library read the new value.
    qputenv("TZ", "JST-9");
    tzset();
    const QDateTime wall(QDate(2026, 7, 1), QTime(12, 0));
    const QDateTime local = SystemTimeToLocalDateTime(wall);
    // 12:00 read as UTC becomes 21:00 on the same day. These checks don't abort the test on
    // failure, so the old zone is still restored below.
    EXPECT_EQ(local.time(), QTime(21, 0));
    EXPECT_EQ(local.date(), wall.date());
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    tzset();

    EXPECT_EQ(SystemTimeToLocalDateTime(wall), QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toLocalTime())
        << "a time without zone is UTC";
    EXPECT_EQ(SystemTimeToLocalDateTime(kPublishedUtc), kPublishedUtc.toLocalTime());
    EXPECT_FALSE(SystemTimeToLocalDateTime(QDateTime()).isValid());
}

} // namespace qvsub_net_test
