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
    bool inName = false;       // "double-quoted"
    bool inBracket = false;    // [bracketed], "]]" inside
    int commentDepth = 0;      // block comments nest
    bool stop = false;         // a ";" ended the text
};

// Copies the line without its comments, reading literals and quoted names as the server
// does. A comment that stood between two tokens leaves one blank, so that "a/*x*/b" stays
// two words and "-/* */-" does not become the start of a line comment. A comment is never
// copied, so removing one costs nothing however many a line holds.
QString stripLine(QStringView line, bool cutAtSemicolon, StripState& st)
{
    QString out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    const auto next = [&](qsizetype i) { return i + 1 < n ? line[i + 1] : QChar(); };
    const auto blankStands = [&] {
        if (!out.isEmpty() && !IsBlankChar(out.back()))
            out += u' ';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (st.commentDepth > 0) {
            if (c == u'/' && next(i) == u'*') {
                ++st.commentDepth;
                ++i;
            } else if (c == u'*' && next(i) == u'/') {
                ++i;
                if (--st.commentDepth == 0)
                    blankStands();
            }
            continue;
        }
        if (st.inLiteral) {
            st.inLiteral = c != u'\'';
        } else if (st.inName) {
            st.inName = c != u'"';
        } else if (st.inBracket) {
            if (c == u']') {
                if (next(i) == u']') {
                    out += c;
                    ++i;
                } else {
                    st.inBracket = false;
                }
            }
        } else if (c == u'\'') {
            st.inLiteral = true;
        } else if (c == u'"') {
            st.inName = true;
        } else if (c == u'[') {
            st.inBracket = true;
        } else if (c == u'/' && next(i) == u'*') {
            st.commentDepth = 1;
            ++i;
            continue;
        } else if (c == u'-' && next(i) == u'-') {
            return out;
        } else if (c == u';' && cutAtSemicolon) {
            st.stop = true;
            return out;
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
