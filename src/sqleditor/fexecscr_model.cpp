#include "sqleditor/fexecscr_model.h"

#include "core/qvsub_batch.h"
#include "core/qvsub_text.h"
#include "platform/db/dberror.h"
#include "platform/text/textcodec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// word alone, or word followed by a blank: the trimmed line cannot end in one, so a blank
// after the word means more text follows.
bool isCommentWord(QStringView upper, QStringView word)
{
    if (!upper.startsWith(word))
        return false;
    return upper.size() == word.size() || IsBlankChar(upper[word.size()]);
}

// A blank line, or one that only comments the script: REM or REMARK (any case) alone or
// followed by a blank. "REMARKABLE" and "remove" are statements.
bool isDroppedEnd(const QString& line)
{
    const QString upper = TrimBlank(line).toUpper();
    return upper.isEmpty() || isCommentWord(upper, u"REM") || isCommentWord(upper, u"REMARK");
}

// One file's batches: the lines collected since the last "go" line, and what became of them.
class FileRun {
public:
    FileRun(bool stopOnError, const ScriptRunHooks& hooks, ScriptRunResult& result)
        : m_stopOnError(stopOnError), m_hooks(hooks), m_result(result)
    {
    }

    void addLine(const QString& line) { m_batch.append(line); }
    // Runs the collected lines count times; false when the run must stop at an error.
    bool executeBatch(int count)
    {
        TrimScriptBatch(m_batch);
        const QString sql = m_batch.join(u"\r\n"_s);
        bool goOn = true;
        if (!TrimBlankView(sql).isEmpty())
            for (int repeat = 0; repeat < count && goOn; ++repeat)
                goOn = executeOnce(sql);
        m_batch.clear();
        return goOn;
    }
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    bool executeOnce(const QString& sql)
    {
        QString message;
        try {
            m_hooks.execute(sql);
            m_hooks.log({u"《正常終了》"_s});
            return true;
        } catch (const DbError& e) {
            message = e.message();
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        m_failed = true;
        ++m_result.errors;
        m_hooks.log({u"《エラー》"_s, true});
        for (const QString& line : BatchExcerpt(m_batch))
            m_hooks.log({line});
        for (const QString& line : splitTextLines(message))
            m_hooks.log({line});
        if (!m_stopOnError)
            return true;
        m_result.stoppedAtError = true;
        return false;
    }

    bool m_stopOnError;
    const ScriptRunHooks& m_hooks;
    ScriptRunResult& m_result;
    QStringList m_batch;
    bool m_failed = false;
};

} // namespace

void TrimScriptBatch(QStringList& lines)
{
    qsizetype first = 0;
    while (first < lines.size() && isDroppedEnd(lines[first]))
        ++first;
    qsizetype end = lines.size();
    while (end > first && isDroppedEnd(lines[end - 1]))
        --end;
    lines = lines.mid(first, end - first);
}

QStringList BatchExcerpt(const QStringList& lines)
{
    if (lines.size() <= 4)
        return lines;
    return {lines[0], lines[1], lines[2], u"  -- (中略) --"_s, lines.back()};
}

QStringList SortScriptPaths(QStringList paths)
{
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return paths;
}

ScriptRunResult RunScriptFiles(const QStringList& paths, const TextCodec& codec, bool stopOnError,
                               const ScriptRunHooks& hooks)
{
    ScriptRunResult result;
    result.completed.assign(size_t(paths.size()), false);
    for (qsizetype k = 0; k < paths.size(); ++k) {
        QStringList lines;
        try {
            lines = readTextLines(paths[k], codec);
        } catch (const TextFileError& e) {
            result.readError = QString::fromUtf8(e.what());
            return result;
        }
        hooks.log({QString()});
        hooks.log({u"スクリプト実行 [ "_s + paths[k] + u" ]"_s});
        // The text stays the same for every line of a file: shown once, it costs one paint.
        hooks.progress(int(k) + 1, int(paths.size()));
        FileRun file(stopOnError, hooks, result);
        for (const QString& line : std::as_const(lines)) {
            if (hooks.cancelled()) {
                result.interrupted = true;
                return result;
            }
            int count = 1;
            if (!IsBatchEnd(line, BatchTrim::Trimmed, &count))
                file.addLine(line);
            else if (!file.executeBatch(count))
                return result;
        }
        if (!file.executeBatch(1))
            return result;
        result.completed[size_t(k)] = !file.failed();
    }
    return result;
}

QString ScriptRunEndText(const ScriptRunResult& result)
{
    QString text = result.interrupted ? u"スクリプトの実行を中断しました。"_s : u"スクリプトの実行を終了しました。"_s;
    if (result.errors > 0)
        text += u"\r\n( "_s + QString::number(result.errors) + u"個のエラーが発生しました )"_s;
    return text;
}
