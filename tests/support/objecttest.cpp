/*
 * Builds scripted database sessions from JSON profiles and compares text with golden files. A
 * ProfileSession lays an optional scenario over the profile's fixture, opens the session on the
 * result, then queries it to fill m_server. matchesGolden is independent of the session and either
 * compares or rewrites the expected file, depending on an environment variable.
 */
#include "support/objecttest.h"

#include "platform/db/dbquery.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened throws, but content that isn't a JSON object gives an empty object
// without an error.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString firstValue(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.open();
    // No rows gives a null string; otherwise only the first column of the first row counts.
    return q.isEmpty() ? QString() : q.field(0).asString();
}

} // namespace

QString profileName(ServerProfile profile)
{
    switch (profile) {
    case ServerProfile::V8:
        return u"v8"_s;
    case ServerProfile::V9:
        return u"v9"_s;
    case ServerProfile::V10:
        return u"v10"_s;
    case ServerProfile::V11:
        return u"v11"_s;
    case ServerProfile::V13:
        return u"v13"_s;
    case ServerProfile::Azure:
        break;
    }
    return u"azure"_s;
}

QString profilePath(ServerProfile profile)
{
    return testDataDir() + u"/support/profiles/profile-"_s + profileName(profile) + u".json"_s;
}

ProfileSession::ProfileSession(ServerProfile profile, const QString& scenarioPath)
{
    QJsonObject fixture = readJson(profilePath(profile));
    if (!scenarioPath.isEmpty()) {
        const QJsonObject scenario = readJson(scenarioPath);
        // Scenario statements go ahead of the profile's: [a] over [b, c] gives [a, b, c].
        QJsonArray statements = scenario.value(u"statements"_s).toArray();
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements.append(v);
        for (auto it = scenario.begin(); it != scenario.end(); ++it)
            fixture.insert(it.key(), it.value());
        // Must follow the loop, which has just replaced the profile's statements with the
        // scenario's own list.
        fixture.insert(u"statements"_s, statements);
    }
    m_db = std::make_unique<ScriptedSession>(fixture, u"profile-"_s + profileName(profile));
    m_db->setPostConnectHook(RunSessionSetup);
    // The version is needed first: below 10 the edition query is not sent at all.
    m_server.version = MajorVersionOf(firstValue(*m_db, ProductVersionSql()));
    m_server.serverVer = m_server.version;
    // The edition is read from version 10 on, as the object list window does.
    m_server.azure = m_server.version >= 10 && IsAzureEdition(firstValue(*m_db, EditionSql()));
}

::testing::AssertionResult matchesGolden(const QString& actual, const QString& dir, const QString& name)
{
    const QString path = dir + u"/golden/"_s + name + u".sql"_s;
    // Only the exact value 1 rewrites the file, and then nothing is compared.
    if (qEnvironmentVariable("QV_UPDATE_GOLDEN") == u"1"_s) {
        QDir().mkpath(dir + u"/golden"_s);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(actual.toUtf8()) < 0)
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString()
                                             << " (QV_UPDATE_GOLDEN=1 writes it)";
    const QString expected = QString::fromUtf8(in.readAll());
    // The match is exact, so line ends and a final newline count too.
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << path.toStdString() << "\n--- expected\n"
                                         << expected.toStdString() << "\n--- actual\n"
                                         << actual.toStdString();
}
