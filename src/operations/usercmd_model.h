#pragma once
// A user command as a run reads it, and the per-object text of a command: its placeholders
// filled in one pass. Widget-free.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct UserCommandValue {
    bool dialog = false;       // ask before running
    bool sqlWindow = false;    // run in a new SQL window
    bool ignoreError = false;  // a failure counts as done
    QString sql;
};

// The command of a document: the root must be "QVDOC" with "QVDOC-VERSION" at most 2 (a
// missing or non-numeric version counts as too new); the first "USERCMD" child gives the
// values. DIALOG, SQLWINDOW and ERROR read "0"/"1" or "true"/"false" (any case; missing:
// false). nullopt for a refused document, text that is not XML or any other Boolean text.
// Without a "USERCMD" child everything stays false and empty.
[[nodiscard]] std::optional<UserCommandValue> ParseUserCommandValue(const QByteArray& document);

// The text of a command for one object, in one pass from left to right, letters in any case:
// "&NAME" and "&0" the caption, "&DATABASE" sub-item 0, "&OWNER" sub-item 1, "&TYPE" sub-item
// 2, "&n" (1 <= n <= subItems.size() - 1) sub-item n - 1, the longest such digit run taken.
// Any other "&" stays; inserted values are never read again.
[[nodiscard]] QString fillPlaceholders(const QString& sql, const QString& caption, const QStringList& subItems);

// The message of a failing command: the failure, a blank line and the text that ran.
[[nodiscard]] QString UserCommandFailureText(const QString& failure, const QString& sql);
