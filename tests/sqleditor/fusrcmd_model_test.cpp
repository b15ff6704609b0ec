/*
 * Checks how a user command is stored as an XML document and read back, alone and as part of the
 * list that fills the menu. The SQL passes through SqlToDocument before writing and
 * SqlFromDocument after reading, and Qt's own XML reader serves as a second opinion on the stored
 * file. Parsing a single document throws UserCommandError when it is refused, whereas reading the
 * folder keeps such a file in the list at position 0. The name rules are tested apart, without a
 * folder.
 */
#include "core/qvsub.h"
#include "platform/text/textcodec.h"
#include "shell/fmain_start.h"
#include "sqleditor/fusrcmd_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace fusrcmd_model_test {

using namespace Qt::StringLiterals;

namespace {
// Points the application data folder at a temporary home for as long as m_unit lives, so command
// files land there.
class UserCommandDocumentTest : public TempHomeTest {
protected:
    UserCommandDocumentTest()
    {
        QvSubStartup startup;
        startup.appDataFolder = home.path();
        m_unit.emplace(startup);
    }

    // Stores bytes as given, which allows documents that WriteUserCommand would not produce. A
    // failed ASSERT in here leaves this helper only; the calling test carries on.
    static void writeRaw(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    std::optional<QvSubScope> m_unit;
};

// The SQL attribute as a reader of the Qt XML stream sees it.
QString sqlByStreamReader(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Each call steps into the element it returns: the first yields the root QVDOC, the second its
    // child USERCMD.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"USERCMD"_s)
            return xml.attributes().value(u"SQL"_s).toString();
    }
    ADD_FAILURE() << xml.errorString().toStdString();
    return QString();
}
}

TEST_F(UserCommandDocumentTest, EveryAttributeSurvivesWriteAndRead)
{
    UserCommand written;
    written.seq = 7;
    written.name = u"行数 & <件数>"_s;
    // The value is 0x604B, two flag bits plus the key code 0x4B, and has to come back as the same
    // number.
    written.shortCut = 0x4000 | 0x2000 | 'K';
    written.dialog = true;
    written.sqlWindow = false;
    written.ignoreError = true;
    written.sql = SqlToDocument(u"select count(*)\r\n\tfrom &1.&0\r\n where a < 'x\"y'\n\ngo"_s);
    // Lone line feeds become CR LF and a closing CR LF is added, so "\n\ngo" is stored as
    // "\r\n\r\ngo\r\n".
    ASSERT_EQ(written.sql, u"select count(*)\r\n\tfrom &1.&0\r\n where a < 'x\"y'\r\n\r\ngo\r\n"_s);

    const QString path = UserCommandPath(u"count"_s);
    EXPECT_EQ(path, AppDataDir + u"USERCMD/count.cmd"_s);
    WriteUserCommand(path, written);

    const UserCommand read = ReadUserCommand(path);
    EXPECT_EQ(read.seq, 7);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.shortCut, written.shortCut);
    EXPECT_TRUE(read.dialog);
    EXPECT_FALSE(read.sqlWindow);
    EXPECT_TRUE(read.ignoreError);
    EXPECT_EQ(read.sql, written.sql);
    // Reading for display takes off the closing line break that SqlToDocument added.
    EXPECT_EQ(SqlFromDocument(read.sql), u"select count(*)\r\n\tfrom &1.&0\r\n where a < 'x\"y'\r\n\r\ngo"_s);
    // Line breaks and tabs must survive any XML reader, not only ours.
    EXPECT_EQ(sqlByStreamReader(path), written.sql);

    const std::vector<UserCommandEntry> menu = ReadUserCommands(UserCommandFolder());
    ASSERT_EQ(menu.size(), 1u);
    // The menu name comes from the file name count.cmd, not from the NAME attribute, which holds
    // another text here.
    EXPECT_EQ(menu[0].name, u"count"_s);
    EXPECT_EQ(menu[0].seq, 7);
    EXPECT_EQ(menu[0].shortCut, written.shortCut);
}

TEST_F(UserCommandDocumentTest, AttributesAreWrittenInTheirOrder)
{
    UserCommand command;
    command.name = u"x"_s;
    command.sql = u"select 1\r\n"_s;
    const QByteArray doc = UserCommandDocument(command);
    const QList<QByteArray> names = {"QVDOC-VERSION=\"2\"", "SEQ=", "NAME=", "SHORTCUT=", "DIALOG=",
                                     "SQLWINDOW=", "ERROR=", "SQL="};
    qsizetype at = 0;
    for (const QByteArray& name : names) {
        // The search starts behind the previous name, so a name that is missing or stands too
        // early gives -1. As at - 1 is never below -1, the check then fails.
        const qsizetype found = doc.indexOf(name, at);
        ASSERT_GT(found, at - 1) << name.constData() << "\n" << doc.constData();
        at = found + name.size();
    }
}

TEST_F(UserCommandDocumentTest, ForeignAndNewerDocumentsAreRefused)
{
    struct Case {
        const char* why;
        QByteArray document;
        UserCommandError::Kind kind;
    };
    // Input that parses as XML but has a foreign root or no usable version counts as TooNew;
    // NotXml is kept for input that is not well-formed, the empty file included.
    const Case cases[] = {
        {"version 3", R"(<QVDOC QVDOC-VERSION="3"><USERCMD SEQ="1"/></QVDOC>)", UserCommandError::Kind::TooNew},
        {"version missing", R"(<QVDOC><USERCMD SEQ="1"/></QVDOC>)", UserCommandError::Kind::TooNew},
        {"version not a number", R"(<QVDOC QVDOC-VERSION="x"><USERCMD/></QVDOC>)", UserCommandError::Kind::TooNew},
        {"another root", R"(<XLSDEF QVDOC-VERSION="2"><USERCMD/></XLSDEF>)", UserCommandError::Kind::TooNew},
        {"plain text", "select 1", UserCommandError::Kind::NotXml},
        {"broken XML", R"(<QVDOC QVDOC-VERSION="2"><USERCMD)", UserCommandError::Kind::NotXml},
        {"empty file", "", UserCommandError::Kind::NotXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            (void)ParseUserCommand(c.document);
            ADD_FAILURE() << "accepted";
        } catch (const UserCommandError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.message(), c.kind == UserCommandError::Kind::TooNew ? u"このバージョンのファイルには対応していません。"_s
                                                                            : u"指定されたファイルの形式を認識できません。"_s);
        }
    }
    // An older version and missing attributes read as zero and empty.
    const UserCommand old = ParseUserCommand(R"(<QVDOC QVDOC-VERSION="1.5"><OTHER/><USERCMD SEQ="x"/></QVDOC>)");
    // Version 1.5 is accepted, the unknown element OTHER is passed over, and SEQ="x" is not a
    // number and reads as 0.
    EXPECT_EQ(old.seq, 0);
    EXPECT_EQ(old.shortCut, 0);
    EXPECT_FALSE(old.dialog);
    EXPECT_TRUE(old.sql.isEmpty());
}

TEST_F(UserCommandDocumentTest, MenuAndDialogDifferOnlyOnAMissingVersion)
{
    writeRaw(UserCommandPath(u"a"_s), R"(<QVDOC><USERCMD SEQ="5"/></QVDOC>)");
    // The same file is read twice. With Accepted its SEQ of 5 counts; with TooNew it is still
    // listed, but at position 0 and without an exception.
    EXPECT_EQ(ReadUserCommands(UserCommandFolder(), MissingVersion::Accepted)[0].seq, 5);
    EXPECT_EQ(ReadUserCommands(UserCommandFolder(), MissingVersion::TooNew)[0].seq, 0);
}

TEST(UserCommandName, NamesThatLeaveTheFolderOrLoseCharactersAreRefused)
{
    // Two dots in a row are refused wherever they stand, as in a..b, while the single dot of
    // .hidden passes. The longest names add four bytes for the suffix: 251 gives 255, 252 gives
    // 256.
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {u"count rows"_s, true},
        {u"テーブル一覧"_s, true},
        {u".hidden"_s, true},
        {u"../x"_s, false},
        {u".."_s, false},
        {u"a..b"_s, false},
        {u"a/b"_s, false},
        {u"a\\b"_s, false},
        {u"tab\there"_s, false},
        {u"line\nbreak"_s, false},
        {u"a:b"_s, false},
        {u"a?b"_s, false},
        {QString(251, u'x'), true},   // with ".cmd" exactly 255 bytes
        {QString(252, u'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IsValidCommandName(c.name), c.valid);
    }
}

} // namespace fusrcmd_model_test
