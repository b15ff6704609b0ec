#pragma once
// Small routines on SQL text for the windows: dequoting a name, dropping repeated USE
// lines of generated scripts, telling a real keyword from text in comments and quotes,
// showing a UTC time in local time, and marking the failed statement in the editor.
#include <QString>
#include <QStringList>

// The part of the SQL editor that SelectErrorToken uses; the editor control implements it.
class MemoSelection {
public:
    virtual ~MemoSelection() = default;
    [[nodiscard]] virtual bool hasSelectedText() const = 0;
    // Clears the selection and selects the whole rows SP to EP (0-based).
    virtual void MultiLineSelect(int SP, int EP) = 0;
};

// Name without its surrounding double quotes, doubled quotes inside read as one; a name
// that does not start with a double quote comes back unchanged.
[[nodiscard]] QString DequoteName(const QString& Name);

// Deletes every USE line (and the GO and blank line behind it) that repeats the USE line
// in force, so that a script switches to a database once until it switches elsewhere.
void RemoveRepeatedUse(QStringList& Lines);

// Puts the use line of Database (Use) and a "go" line at the top of Lines, unless the
// script's first statement already switches to that database, so that the script runs in
// its object's database whatever database the shared session was left in. Nothing for an
// empty name.
void PrependUse(QStringList& Lines, const QString& Database);

// Whether Keyword, found at the 0-based position Pos of an upper-cased copy of Source,
// is a real keyword there: not inside a comment, string literal or quoted name, and for
// AS and RETURNS written in capitals not part of a longer word.
[[nodiscard]] bool IsKeywordAt(const QString& Source, const QString& Keyword, qsizetype Pos);
// The position after the block comment whose "/*" starts at `from`; comments nest, and an
// unclosed one runs to the end of the text.
[[nodiscard]] qsizetype AfterBlockComment(QStringView s, qsizetype from);

// Whether Line is a batch separator: "go" in any case alone on its line, optionally after
// blanks and followed by blanks, a repeat count and/or a "--" comment. Count receives how
// many times the batch before it runs (1 without a count). Every batch splitter and the
// formatter decide with this one rule, so that "go -- done" or "go 5" never becomes part
// of a statement. A count of 0 or one past the int range makes no separator.
[[nodiscard]] bool IsBatchSeparator(QStringView Line, int* Count = nullptr);

// The expression showing the UTC time column Expr in Japan Standard Time.
[[nodiscard]] QString UtcToLocalExpr(const QString& Expr);
// The expression showing the UTC time column Expr shifted by OffsetMinutes (east of UTC
// positive), for times the server keeps in UTC and the user reads in the client's zone.
[[nodiscard]] QString UtcToLocalExpr(const QString& Expr, int OffsetMinutes);
// The client's offset from UTC now, in minutes east of UTC (540 in Japan, -300 in New York
// in winter). Read once per statement built, so a list does not mix two offsets.
[[nodiscard]] int ClientUtcOffsetMinutes();

// After a failed execution: when nothing is selected in the editor, selects the rows
// FirstLine to LastLine (0-based) so that the failed statement is marked. Schema and
// ErrorMessage are accepted for the callers; they do not change what is selected.
void SelectErrorToken(MemoSelection& Memo, const QString& Schema, int FirstLine, int LastLine,
                      const QString& ErrorMessage);
