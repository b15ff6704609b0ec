#pragma once
// Test support of the definition windows' SQL layer: scripted sessions on the server
// profiles, and golden script files.
#include "platform/db/dbscripted.h"
#include "shell/shell_sql.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

enum class ServerProfile { V8, V9, V10, V11, V13, Azure };
inline constexpr ServerProfile kServerProfiles[] = {ServerProfile::V8,  ServerProfile::V9,  ServerProfile::V10,
                                                    ServerProfile::V11, ServerProfile::V13, ServerProfile::Azure};

// "v8", "v9", "v10", "v11", "v13", "azure"
[[nodiscard]] QString profileName(ServerProfile profile);
// tests/support/profiles/profile-<name>.json; also the fixture of "scripted:profile-<name>".
[[nodiscard]] QString profilePath(ServerProfile profile);

// A scripted session on a server profile: the scenario fixture's statements answer first,
// then the profile's answers to the connection set-up and the session reads. The session
// runs the SQL Server set-up on connect, as the program's connections do, and its
// ServerKind is read from the profile's answers (no forced version).
class ProfileSession {
public:
    explicit ProfileSession(ServerProfile profile, const QString& scenarioPath = QString());

    ScriptedSession& db() { return *m_db; }
    const ServerKind& server() const { return m_server; }

private:
    std::unique_ptr<ScriptedSession> m_db;
    ServerKind m_server;
};

// Whether `actual` equals the golden script <dir>/golden/<name>.sql (UTF-8, lines ended by
// CR LF, compared exactly). With QV_UPDATE_GOLDEN=1 in the environment the file is
// written from `actual` instead, for review before it is committed.
[[nodiscard]] ::testing::AssertionResult matchesGolden(const QString& actual, const QString& dir, const QString& name);
