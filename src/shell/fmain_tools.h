#pragma once
// Starting the external SQL Server tools: the arguments they get on the current connection.
#include <QString>
#include <QStringList>

// What a tool needs to log on by itself to the current connection.
struct ToolLogon {
    bool windowsAuthentication = false;
    QString login;
    QString server;
    QString database;
};

// The arguments of Management Studio and Profiler, each value an argument of its own:
// "/E /S server" for Windows authentication, "/U login /S server /D database" for an SQL
// login, nothing without automatic log-in. No password ever: it would show in every user's
// process list, so the tool asks for it.
[[nodiscard]] QStringList ToolLogonArguments(bool autoLogin, const ToolLogon& logon);

// Whether starting a tool of that client-tools generation offers automatic log-in. The old
// generation 80 tools take no log-in switches; an unknown generation (0) is a program the
// user chose in the options, which is asked like the current tools.
[[nodiscard]] bool ToolOffersAutoLogin(int generation);
