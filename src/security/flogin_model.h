#pragma once
// One server login as the login window shows it: its kind, the two password texts, its
// defaults and options, and its user in each database. Names are as the server has them (the
// window reads a typed "[Sales]" as Sales), so a leading "[" is part of a name.
#include <QList>
#include <QString>

// qryLogin's kind codes.
inline const QString kLoginWindowsGroup = QStringLiteral("0");
inline const QString kLoginWindows = QStringLiteral("1");
inline const QString kLoginSql = QStringLiteral("2");

// What an existing SQL Server login's password fields show: its password cannot be read.
inline const QString kPasswordPlaceholder = QStringLiteral("          ");

struct LoginMapping {
    QString database;
    bool mapped = false;
    QString user;
    QString schema;   // from version 9
    friend bool operator==(const LoginMapping&, const LoginMapping&) = default;
};

struct LoginDef {
    QString name;
    bool existing = false;
    QString kind = kLoginSql;
    QString password1;
    QString password2;
    bool password1Edited = false;     // differs from what the load put there
    bool password2Edited = false;
    QString defaultDatabase = QStringLiteral("master");
    QString language;                 // an alias of syslanguages
    bool denied = false;
    bool checkPolicy = false;
    bool checkExpiration = false;
    bool locked = false;              // a locked-out SQL Server login (version 9 and later)
    bool unlock = false;              // the user asks to unlock it
    QList<LoginMapping> mappings;

    [[nodiscard]] bool sqlAuth() const { return kind == kLoginSql; }
    [[nodiscard]] bool passwordEdited() const { return password1Edited || password2Edited; }
    // Both fields hold the same new text.
    [[nodiscard]] bool passwordTyped() const { return sqlAuth() && passwordEdited() && password1 == password2; }
};
