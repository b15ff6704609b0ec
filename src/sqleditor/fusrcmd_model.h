#pragma once
// The user-command document: one named piece of SQL with its menu position, shortcut and
// run switches, kept as AppDataDir + "USERCMD/" + name + ".cmd" (root "QVDOC", one
// "USERCMD" element). The main window's menu and the command runner read the same files.
#include <QByteArray>
#include <QString>

#include <stdexcept>

struct UserCommand {
    int seq = 0;              // "SEQ": orders the menu
    QString name;             // "NAME": informative only; readers take the file name
    int shortCut = 0;         // "SHORTCUT": virtual key + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt
    bool dialog = false;      // "DIALOG": confirm before running
    bool sqlWindow = false;   // "SQLWINDOW": run in an SQL window
    bool ignoreError = false; // "ERROR"
    QString sql;              // "SQL": lines, each followed by CR LF
};

// A document that is not a user command this program can read.
class UserCommandError : public std::runtime_error {
public:
    enum class Kind { TooNew, NotXml };
    explicit UserCommandError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString message() const;

private:
    Kind m_kind;
};

inline const QString kUserCommandTooNewMessage = QStringLiteral("このバージョンのファイルには対応していません。");
inline const QString kUserCommandNotXmlMessage = QStringLiteral("指定されたファイルの形式を認識できません。");

// AppDataDir + "USERCMD/": the one folder that writer and readers use.
[[nodiscard]] QString UserCommandFolder();
[[nodiscard]] QString UserCommandPath(const QString& name);

// A name that becomes exactly one file in the folder: no "/", "\", "..", control
// characters or anything the file-name sanitiser would drop or cut.
[[nodiscard]] bool IsValidCommandName(const QString& name);

// The document's text (UTF-8 XML) and its reading. A missing or non-numeric version counts
// as too new; missing attributes read as 0 or empty. Reading throws UserCommandError for a
// wrong root, too new a version or text that is not XML.
[[nodiscard]] QByteArray UserCommandDocument(const UserCommand& command);
[[nodiscard]] UserCommand ParseUserCommand(const QByteArray& document);

// Throws TextFileError when the file cannot be read, UserCommandError as ParseUserCommand.
[[nodiscard]] UserCommand ReadUserCommand(const QString& path);
// Creates the folder when missing and replaces the file only after a complete write;
// throws TextFileError on failure, leaving any old file as it was.
void WriteUserCommand(const QString& path, const UserCommand& command);

// The editor's text as the document keeps it (each line followed by CR LF), and back as
// editor text (CR LF between lines, no final line break).
[[nodiscard]] QString SqlToDocument(const QString& editorText);
[[nodiscard]] QString SqlFromDocument(const QString& stored);
