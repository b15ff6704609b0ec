/*
 * Finds the comment lines of a script and splits a line into coloured runs, both on one small
 * state machine, commentStep. commentRows cuts the text into lines, scans them and numbers the
 * hits; each hit keeps the state its line began in. paintSegments later takes that state, so a
 * single row can be coloured without reading the script above it. Both callers must advance by the
 * width of the step, or a mark would be read twice.
 */
#include "operations/fcomment_model.h"

#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

struct CommentStep {
    CommentState state;   // after the character (or mark)
    qsizetype width;      // characters taken: a mark's second one is not read again
    bool mark;            // "--", "/*" or "*/"
};

// One character read in state: quotes toggle their strings from normal, "--" and "/*" open
// comments in normal, "*/" closes a block; anything else leaves the state alone.
CommentStep commentStep(CommentState state, QChar c, QChar next)
{
    switch (state) {
    case CommentState::Normal:
        if (c == u'"')
            return {CommentState::Double, 1, false};
        if (c == u'\'')
            return {CommentState::Single, 1, false};
        if (c == u'-' && next == u'-')
            return {CommentState::Line, 2, true};
        if (c == u'/' && next == u'*')
            return {CommentState::Block, 2, true};
        break;
    case CommentState::Double:
        if (c == u'"')
            return {CommentState::Normal, 1, false};
        break;
    case CommentState::Single:
        if (c == u'\'')
            return {CommentState::Normal, 1, false};
        break;
    case CommentState::Block:
        if (c == u'*' && next == u'/')
            return {CommentState::Normal, 2, true};
        break;
    case CommentState::Line:
        break;
    }
    return {state, 1, false};
}

bool inComment(CommentState state)
{
    return state == CommentState::Block || state == CommentState::Line;
}

} // namespace

std::vector<CommentLine> scanComments(const QStringList& lines)
{
    std::vector<CommentLine> listed;
    CommentState state = CommentState::Normal;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // The state is saved before the reset, so a line after "-- x" is recorded as starting in
        // Line; paintSegments makes the same reset. Block and string states are not reset and run
        // on into the next line.
        const CommentState start = state;
        if (state == CommentState::Line)
            state = CommentState::Normal;
        const QString& line = lines[index];
        const qsizetype n = line.size();
        bool marked = false;
        for (qsizetype i = 0; i < n && state != CommentState::Line;) {
            const CommentStep step = commentStep(state, line[i], i + 1 < n ? line[i + 1] : QChar());
            state = step.state;
            marked = marked || step.mark;
            i += step.width;
        }
        if (marked || state == CommentState::Block)
            listed.push_back({int(index), start});
    }
    return listed;
}

QStringList commentScriptLines(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text = text.first(zero);
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    // Each pass takes one line and its line end. "a\r\n\r\nb\n" gives "a", "" and "b": the blank
    // line is kept, and after the last line end from equals n, so nothing more is added.
    while (from < n) {
        qsizetype end = from;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.append(text.sliced(from, end - from).toString());
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
    return lines;
}

bool hasUseHead(const QStringList& lines)
{
    if (lines.size() < 2)
        return false;
    const QString first = lines[0].trimmed();
    // The first line is trimmed, so a bare "use" loses any blank after it and does not match "use
    // ".
    return first.startsWith(u"use "_s, Qt::CaseInsensitive) && IsBatchSeparator(lines[1]);
}

int commentLineNumber(int index, bool useHead, bool zeroBase)
{
    // Index 0 gives 3 without a head and 1 with one; with zeroBase these become 2 and 0.
    return index + 1 + (useHead ? 0 : 2) - (zeroBase ? 1 : 0);
}

QString noCommentsText()
{
    return u"（コメントはありません）"_s;
}

QString noScriptText()
{
    return u"（スクリプトを作成できませんでした）"_s;
}

namespace {

// Appends text to the last run when it has the same colour, else starts a run.
void appendRun(std::vector<PaintSegment>& runs, QStringView text, CommentColour colour)
{
    if (!runs.empty() && runs.back().colour == colour)
        runs.back().text += text;
    else
        runs.push_back({text.toString(), colour});
}

} // namespace

std::vector<PaintSegment> paintSegments(QStringView line, CommentState startState, int tabSize)
{
    std::vector<PaintSegment> runs;
    // The notices are recognised by their text alone, so the start state and tab size play no part
    // for them.
    if (line == noCommentsText() || line == noScriptText()) {
        runs.push_back({line.toString(), CommentColour::Message});
        return runs;
    }
    // A tab size of zero or less would break the modulo below.
    tabSize = std::max(1, tabSize);
    // A line comment ends with its line; the row starts where the scan reset it.
    CommentState state = startState == CommentState::Line ? CommentState::Normal : startState;
    int column = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = line[i];
        if (c == u'\r' || c == u'\n')
            break;
        const QChar next = i + 1 < n ? line[i + 1] : QChar();
        const CommentStep step = commentStep(state, c, next);
        // A mark is coloured with the comment it opens or closes.
        const CommentColour colour =
            inComment(state) || inComment(step.state) ? CommentColour::Comment : CommentColour::Text;
        state = step.state;
        qsizetype width = step.width;
        if (width == 1 && c.isHighSurrogate() && next.isLowSurrogate())
            width = 2;
        if (c == u'\t') {
            // At column 5 with tabSize 4 this gives 4 - 1 = 3 blanks, which moves to column 8.
            const int blanks = tabSize - column % tabSize;
            appendRun(runs, QString(blanks, u' '), colour);
            column += blanks;
        } else {
            const QStringView piece = line.sliced(i, width);
            appendRun(runs, piece, colour);
            // A surrogate pair is one wide character.
            column += piece[0].isHighSurrogate() ? 2 : DisplayLength(piece);
        }
        i += width;
    }
    return runs;
}

std::vector<CommentRow> commentRows(const CommentProgram& program, int programIndex, const CommentScript& script,
                                    bool zeroBase)
{
    std::vector<CommentRow> rows;
    const auto add = [&](const QString& number, const QString& text, CommentState start) {
        CommentRow row;
        // rows is empty only for the first add, whether that is a comment line or a notice, so the
        // name and type appear once.
        if (rows.empty()) {
            row.program = program.name;
            row.typeName = program.typeName;
        }
        row.lineNumber = number;
        row.text = text;
        row.startState = start;
        row.programIndex = programIndex;
        rows.push_back(std::move(row));
    };
    if (!script.written) {
        add(u"-"_s, noScriptText(), CommentState::Normal);
        rows.back().toolTip = script.reason;
        return rows;
    }
    const QStringList lines = commentScriptLines(script.text);
    const bool head = hasUseHead(lines);
    for (const CommentLine& line : scanComments(lines))
        add(QString::number(commentLineNumber(line.index, head, zeroBase)), lines[line.index], line.startState);
    if (rows.empty())
        add(u"-"_s, noCommentsText(), CommentState::Normal);
    return rows;
}
