/*
 * Scans a script line by line and hands each run of lines between separators to a callback, unless
 * the run is blank. Both ForEachBatch forms keep one open batch and close it through a local
 * finish lambda, at a separator or at the script's end. The list form records line numbers only,
 * the text form also an offset and a length. BatchText therefore needs the same script, in the
 * same form, that the batch was cut from.
 */
#include "core/qvsub_batch.h"

#include "core/qvsub_sqlutil.h"

using namespace Qt::StringLiterals;

namespace {

bool blankOrControl(QChar c)
{
    // Every code unit up to U+0020 counts, so tabs and a stray CR are blank, but a no-break space
    // (U+00A0) is text.
    return c.unicode() <= u' ';
}

QStringView trimControl(QStringView line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && blankOrControl(line[from]))
        ++from;
    while (to > from && blankOrControl(line[to - 1]))
        --to;
    return line.sliced(from, to - from);
}

bool blankText(QStringView text)
{
    for (const QChar c : text) {
        if (!blankOrControl(c))
            return false;
    }
    return true;
}

} // namespace

bool IsBatchEnd(QStringView Line, BatchTrim Trim, int* Count)
{
    // Nearly every line of a script fails here, before any trimming.
    QStringView line = Line;
    if (Trim == BatchTrim::Trimmed) {
        line = trimControl(Line);
    } else if (line.isEmpty() || blankOrControl(line.front()) || blankOrControl(line.back())) {
        return false;
    }
    if (line.size() < 2 || (line[0] != u'g' && line[0] != u'G'))
        return false;
    return IsBatchSeparator(line, Count);
}

void ForEachBatch(const QStringList& Lines, BatchTrim Trim, const BatchCallback& OnBatch)
{
    int first = -1;          // first line of the open batch
    bool hasText = false;    // a line of it holds more than blanks
    const auto finish = [&](int end, int count) {
        if (first >= 0 && hasText)
            OnBatch(SqlBatch{first, end - 1, count, 0, 0, end < Lines.size() ? end : -1});
        first = -1;
        hasText = false;
    };
    for (int i = 0; i < Lines.size(); ++i) {
        int count = 1;
        if (IsBatchEnd(Lines[i], Trim, &count)) {
            finish(i, count);
            continue;
        }
        // A blank line opens a batch too, so firstLine may lie above the first line with text.
        if (first < 0)
            first = i;
        hasText = hasText || !blankText(Lines[i]);
    }
    finish(int(Lines.size()), 1);
}

void ForEachBatch(QStringView Text, BatchTrim Trim, const BatchCallback& OnBatch)
{
    qsizetype batchFrom = -1;   // start of the open batch in Text
    qsizetype batchTo = 0;      // end of its last line, line end excluded
    int firstLine = 0;
    int lastLine = 0;
    const auto finish = [&](int count, int separator) {
        if (batchFrom >= 0 && !blankText(Text.sliced(batchFrom, batchTo - batchFrom)))
            OnBatch(SqlBatch{firstLine, lastLine, count, batchFrom, batchTo - batchFrom, separator});
        batchFrom = -1;
    };
    qsizetype from = 0;
    // A final line break ends the last line; it starts no empty line after it.
    for (int line = 0; from < Text.size(); ++line) {
        qsizetype end = Text.indexOf(u'\n', from);
        if (end < 0)
            end = Text.size();
        // Without a final LF this is Text.size() + 1, which still ends the loop.
        const qsizetype next = end + 1;
        qsizetype lineEnd = end;
        if (lineEnd > from && Text[lineEnd - 1] == u'\r')
            --lineEnd;
        const QStringView current = Text.sliced(from, lineEnd - from);
        int count = 1;
        if (IsBatchEnd(current, Trim, &count)) {
            finish(count, line);
        } else {
            if (batchFrom < 0) {
                batchFrom = from;
                firstLine = line;
            }
            // The line break stays outside: "a\r\nb\r\n" before a separator gives from 0 and
            // length 4.
            batchTo = lineEnd;
            lastLine = line;
        }
        from = next;
    }
    finish(1, -1);
}

std::vector<SqlBatch> SplitBatches(const QStringList& Lines, BatchTrim Trim)
{
    std::vector<SqlBatch> batches;
    ForEachBatch(Lines, Trim, [&batches](const SqlBatch& b) { batches.push_back(b); });
    return batches;
}

std::vector<SqlBatch> SplitBatches(QStringView Text, BatchTrim Trim)
{
    std::vector<SqlBatch> batches;
    ForEachBatch(Text, Trim, [&batches](const SqlBatch& b) { batches.push_back(b); });
    return batches;
}

QString BatchText(const QStringList& Lines, const SqlBatch& Batch)
{
    return Lines.mid(Batch.firstLine, Batch.lastLine - Batch.firstLine + 1).join(u"\r\n"_s);
}

QStringView BatchText(QStringView Text, const SqlBatch& Batch)
{
    // The view points into Text's characters and is valid only as long as they are.
    return Text.sliced(Batch.from, Batch.length);
}
