#pragma once
// The source search's matching, without widgets: whether an object's script holds the word,
// with or without regard to case, and the completion message of a search.
#include <QString>
#include <QStringMatcher>
#include <QStringView>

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

// "検索を完了しました。", with the count of candidates whose script could not be built.
[[nodiscard]] QString GrepCompletionMessage(int unscripted);
