#pragma once
// Code assist: from the dotted name before an editor's caret, the names that may follow it
// (databases, schemas, a schema's objects, a table's columns, keywords), read from the
// server's catalog, and the popup that offers them.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;
class QObject;

struct CodeAssistCandidate {
    QString caption;
    QString typeText;
    int image = -1;   // object type code as icon index; -1: none

    bool operator==(const CodeAssistCandidate&) const = default;
};

struct CodeAssistList {
    QString nameCaption;   // first column
    QString typeCaption;   // second column
    std::vector<CodeAssistCandidate> candidates;
    bool hasPrefix = false;   // the last part of the name is still being typed
    QString prefix;           // that part, unquoted
};

// What the editor's popup offers code assist; the editor's popup implements it.
class ICodeAssistPopup {
public:
    virtual ~ICodeAssistPopup() = default;
    // The two column captions, before any candidate is added.
    virtual void SetColumns(const QString& nameCaption, const QString& typeCaption) = 0;
    virtual void AddCandidate(const CodeAssistCandidate& candidate) = 0;
    // The typed prefix, into the popup's own edit with the caret after it.
    virtual void SetBuffer(const QString& buffer) = 0;
    // Shows the candidates whose caption starts with the buffer, ignoring case.
    virtual void ShowItems() = 0;
    [[nodiscard]] virtual int VisibleCount() const = 0;
    // Takes the selected candidate into the editor and closes, as Enter does.
    virtual void AcceptSelected() = 0;
    // Makes the list visible and focused with its first item selected.
    virtual void ShowList() = 0;
};

// What code assist needs of the SQL editor that asked; the editor implements it.
class ICodeAssistMemo {
public:
    virtual ~ICodeAssistMemo() = default;
    // The dotted name that ends at the caret: parts in [ ] or " " joined by "."; "." when
    // the caret follows a lone dot; empty when the caret follows no name.
    [[nodiscard]] virtual QString GetCodeAssistToken() const = 0;
    [[nodiscard]] virtual QString CodeAssistText() const = 0;   // the whole editor text
    [[nodiscard]] virtual bool HasCodeAssist() const = 0;       // a popup is open
    // Creates the hidden popup of this editor, owned by owner, placed from x, y and sized
    // from the editor's remembered popup size, and keeps it as the editor's open popup.
    // wordTable: words never bracket-quoted when inserted; useBQuote: bracket-quote others.
    virtual ICodeAssistPopup& CreateCodeAssist(QObject* owner, int x, int y, const QStringList& wordTable,
                                               bool useBQuote) = 0;
};

// The list for token, or none when no list applies. Runs its catalog lookups on db and
// leaves db in the database it was in before, also when a lookup fails. Throws DbError for
// a failed lookup, except the synonym lookup's and the parse of editorText, which count as
// not found.
[[nodiscard]] std::optional<CodeAssistList> ComputeCodeAssist(Connection& db, const QString& token,
                                                              const QString& editorText, const QString& dataBase,
                                                              const QString& schema, int dbVer);

// Shows the popup of memo at x, y for the name before its caret: nothing unless the option
// CodeAssist is on and memo has no popup open. A single matching candidate is taken at once.
void ShowCodeAssist(ICodeAssistMemo& memo, QObject* owner, Connection& db, const QString& dataBase,
                    const QString& schema, int dbVer, int x, int y);
