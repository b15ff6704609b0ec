// Comment stripping that runs over a statement's lines before it is parsed.
#include "core/qvsub_parser.h"

#include "core/qvsub_text.h"

namespace {

bool startsWithWord(QStringView upper, QStringView word)
{
    return upper == word || (upper.startsWith(word) && IsBlankChar(upper[word.size()]));
}

// Blank, "REM ..." and "REMARK ..." lines: the remarks of script files.
bool isRemarkLine(const QString& line)
{
    const QString upper = TrimBlankView(line).toString().toUpper();
    return upper.isEmpty() || startsWithWord(upper, u"REM") || startsWithWord(upper, u"REMARK");
}

struct StripState {
    bool inLiteral = false;
    bool inName = false;
    bool inComment = false;
    bool stop = false;   // a ";" ended the text
};

// Copies the line without its comments. A comment is never copied, so removing one costs
// nothing however many a line holds. Two-character marks are recognised against the text
// already kept: "-/* */-" becomes "--" and starts a line comment, as it would in the text
// that remains once the comment is gone.
QString stripLine(QStringView line, bool cutAtSemicolon, StripState& st)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (st.inComment) {
            if (c == u'*' && i + 1 < line.size() && line[i + 1] == u'/') {
                st.inComment = false;
                ++i;
            }
            continue;
        }
        if (c == u'"' && !st.inLiteral) {
            st.inName = !st.inName;
        } else if (c == u'\'' && !st.inName) {
            st.inLiteral = !st.inLiteral;
        } else if (!st.inLiteral && !st.inName) {
            const QChar last = out.isEmpty() ? QChar() : out.back();
            if (c == u'*' && last == u'/') {
                out.chop(1);
                st.inComment = true;
                continue;
            }
            if (c == u'-' && last == u'-') {
                out.chop(1);
                return out;
            }
            if (c == u';' && cutAtSemicolon) {
                st.stop = true;
                return out;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

void StripSQLComments(QStringList& lines, bool cutAtSemicolon)
{
    qsizetype first = 0;
    while (first < lines.size() && isRemarkLine(lines[first]))
        ++first;
    qsizetype last = lines.size();
    while (last > first && isRemarkLine(lines[last - 1]))
        --last;
    lines = lines.mid(first, last - first);

    StripState st;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line is trimmed first, so indentation is lost.
        lines[i] = stripLine(TrimBlankView(lines[i]), cutAtSemicolon, st);
        if (st.stop) {
            lines.resize(i + 1);
            return;
        }
    }
}
