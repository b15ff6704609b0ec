/*
 * Decides, on plain strings and values, what the SQL window runs, asks for and tells the user.
 * HasStatementToRun splits lines such as SqlRunLines cuts into batches and scans them for
 * something other than blanks and comments. The functions keep no state between calls:
 * PlanBindGrid, for example, gets the grid as it stands and returns the new one for the caller to
 * show.
 */
#include "sqleditor/fsql_model.h"

#include "core/qvsub_batch.h"
#include "core/qvsub_sqlutil.h"
#include "platform/db/dbunit.h"

using namespace Qt::StringLiterals;

QStringList SqlRunLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\nb" gives "a" and "b", where two breaks would put an
        // empty line between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

namespace {

// The first character that is neither blank nor part of a comment ends the search, so a
// literal or a quoted name never has to be read through.
bool holdsStatement(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            while (i < n && text[i] != u'\n' && text[i] != u'\r')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // The loop's own ++i follows, so one is taken off to land on the character right after
            // the comment.
            i = AfterBlockComment(text, i) - 1;
        } else if (!c.isSpace()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool HasStatementToRun(const QStringList& runLines)
{
    for (const SqlBatch& batch : SplitBatches(runLines))
        if (holdsStatement(BatchText(runLines, batch)))
            return true;
    return false;
}

bool CreatesParams(const QString& batchText)
{
    return batchText.left(6).toUpper() != u"CREATE"_s;
}

bool IsQueryKind(StatementKind kind)
{
    return kind == StatementKind::Select || kind == StatementKind::SelectForLock;
}

QString ElapsedTimeText(qint64 milliseconds)
{
    // A negative time counts as zero; 3723045 ms, for example, gives 01:02:03.045.
    const qint64 ms = qMax<qint64>(0, milliseconds);
    const qint64 hours = ms / 3600000;
    return u"処理時間(HH:MM:SS.Ms)："_s + u"%1:%2:%3.%4"_s.arg(hours, 2, 10, QChar(u'0'))
                                              .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
                                              .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                                              .arg(ms % 1000, 3, 10, QChar(u'0'));
}

QString CompletionText(qint64 rowsAffected)
{
    // Zero and negative counts both get the text without a number.
    if (rowsAffected >= 1)
        return u" SQLを実行しました。\r\n(対象："_s + QString::number(rowsAffected) + u" レコード )"_s;
    return u" SQLを実行しました。"_s;
}

QString StoppedRunText(const QList<qint64>& finished, const StoppedBatch& batch, const QString& held)
{
    QString text = StopAskedText();
    if (!finished.isEmpty()) {
        text += u"\n中断の前にサーバーが実行を終えた文:"_s;
        for (const qint64 count : finished)
            text += u"\n　・対象："_s + QString::number(count) + u" レコード"_s;
    }
    // A risk of lost work is looked at first, so neither of the two texts below is added when one
    // is reported; a negative count adds no sentence at all.
    if (const StoppedWorkRisk risk = StoppedWorkRiskOf(batch); risk != StoppedWorkRisk::None)
        text += u"\n"_s + StoppedWorkRiskText(risk);
    else if (batch.after.count > 0)
        text += u"\n実行を終えた文の変更は、開いているトランザクションの中にあります。"
                "コミットまたはロールバックするまで確定しません。"_s;
    else if (batch.after.count == 0 && !batch.openBefore && !batch.endFound)
        text += u"\nトランザクションは開いていないため、実行を終えた文の変更はコミットされています。"_s;
    if (!held.isEmpty())
        text += u"\n"_s + held;
    return text;
}

QString ResultPageCaption(int index)
{
    return index <= 0 ? u"結果"_s : u"結果"_s + QString::number(index + 1);
}

bool IsUserMessage(const DbMessage& message)
{
    constexpr int kChangedDatabase = 5701;
    return message.native != kChangedDatabase;
}

BindPlan PlanBindGrid(const BindRows& shown, bool gridVisible, const QStringList& params)
{
    BindPlan plan;
    plan.changed = !gridVisible || shown.names.size() != params.size();
    for (qsizetype i = 0; i < params.size(); ++i) {
        // Rows are matched by position, not by name: with a=1, b=2 shown and only b wanted, b
        // takes the first row, differs from a there and starts empty.
        const QString oldName = i < shown.names.size() ? shown.names.at(i) : QString();
        QString value = i < shown.values.size() ? shown.values.at(i) : QString();
        if (oldName != params.at(i)) {
            value.clear();
            plan.changed = true;
        }
        plan.rows.names.append(params.at(i));
        plan.rows.values.append(value);
    }
    return plan;
}

int BindSize(const QString& value)
{
    // One more than the length, but at least 255: 254 characters or fewer give 255, and 300 give
    // 301.
    return qMax(255, int(value.size()) + 1);
}
