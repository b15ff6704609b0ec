#pragma once
// The source search's matching, without widgets: whether an object's script holds the word,
// with or without regard to case, and the completion message of a search.
#include "objects/common/scriptenv_sql.h"
#include "operations/failurelist_model.h"

#include <QList>
#include <QString>
#include <QStringMatcher>
#include <QStringView>

#include <functional>

class Connection;

class SearchMatcher {
public:
    // word as the user typed it; without caseSensitive both sides compare upper-cased by
    // QString::toUpper (full case mapping, so "ß" matches "SS").
    SearchMatcher(const QString& word, bool caseSensitive);

    [[nodiscard]] const QString& word() const { return m_word; }
    [[nodiscard]] bool caseSensitive() const { return m_caseSensitive; }
    // A plain substring test on text.
    [[nodiscard]] bool matches(QStringView text) const;

private:
    QString m_word;
    bool m_caseSensitive;
    QStringMatcher m_matcher;
};

struct GrepRun;
// "検索を完了しました。", then the candidates whose script could not be built and those searched
// without a part of their script, each with why.
[[nodiscard]] QString GrepCompletionMessage(const GrepRun& run);
// After Esc: "検索を中断しました。" and the same lists for the candidates searched so far; empty
// when nothing failed (Esc alone ends the search without a word).
[[nodiscard]] QString GrepInterruptedMessage(const GrepRun& run);

// One object a search looks through.
struct GrepObject {
    int type = 0;
    QString database;
    QString schema;
    QString name;
};

struct GrepRun {
    int searched = 0;
    QList<ObjectFailure> unscripted;   // scripts that failed or whose object was gone, with why
    QList<ObjectFailure> partial;      // scripts searched without a part (an index), with why
    bool escaped = false;     // stop() ended the run before every object was searched
    qint64 generationNs = 0;  // building the scripts
    qint64 searchNs = 0;      // decoding and matching them
};

// Writes each object's script as script output does under env and tells onHit the index of
// every object whose script matches, in order. stop is asked before each object (with its
// index) and ends the run when it answers true.
GrepRun RunGrep(Connection& db, const ScriptEnv& env, const QList<GrepObject>& objects, const SearchMatcher& matcher,
                const std::function<bool(int index)>& stop, const std::function<void(int index)>& onHit);
