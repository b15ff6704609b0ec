#pragma once
// The comment check's rules without widgets: which lines of a program's script hold
// comments, the line numbers its source page shows for them, and the coloured runs a row
// is painted with.
#include <QString>
#include <QStringList>

#include <vector>

enum class CommentState { Normal, Block, Line, Single, Double };

struct CommentLine {
    int index = 0;                                  // from 0 in the scanned lines
    CommentState startState = CommentState::Normal; // before a line comment's reset
};

// The listed lines: those holding a comment mark ("--", "/*", "*/" outside strings) and
// those ending inside a block comment. The state carries from line to line.
[[nodiscard]] std::vector<CommentLine> scanComments(const QStringList& lines);

// The script's lines as a text list reads them: CR LF, LF or CR end a line; a final line
// end adds no empty line; the text ends at its first zero character.
[[nodiscard]] QStringList commentScriptLines(QStringView text);

// Whether the script starts with its own "use" line and separator, as the source page's head.
[[nodiscard]] bool hasUseHead(const QStringList& lines);
// The number the source editor's line bar shows for the script line at index: the page
// puts a use line and "go" above a script without that head.
[[nodiscard]] int commentLineNumber(int index, bool useHead, bool zeroBase);

enum class CommentColour { Text, Comment, Message };
struct PaintSegment {
    QString text;   // tabs expanded
    CommentColour colour = CommentColour::Text;
    bool operator==(const PaintSegment&) const = default;
};
// The runs of one row's comment cell: comments green, strings hiding marks, TAB expanded
// to the next stop of tabSize (wide characters counting two columns), CR or LF ending the
// line. The two notice texts come back whole as one message run.
[[nodiscard]] std::vector<PaintSegment> paintSegments(QStringView line, CommentState startState, int tabSize);

[[nodiscard]] QString noCommentsText();
[[nodiscard]] QString noScriptText();

struct CommentProgram {
    QString name;
    int type = 0;
    QString database;
    QString schema;
    QString typeName;
};

// One grid row. program and typeName only on a program's first row.
struct CommentRow {
    QString program;
    QString typeName;
    QString lineNumber;
    QString text;
    CommentState startState = CommentState::Normal;
    int programIndex = 0;
    QString toolTip;   // why the script could not be written
};

// A program's script as the writer left it: the text, or the reason it could not be written.
struct CommentScript {
    bool written = true;
    QString text;
    QString reason;
};

// The rows of one program: each listed line, or one notice row.
[[nodiscard]] std::vector<CommentRow> commentRows(const CommentProgram& program, int programIndex,
                                                  const CommentScript& script, bool zeroBase);
