// The data frame's Excel export: placement, cell values and formats, templates, limits,
// refresh, Esc and failures, with every workbook read back by an independent reader.
#include "controls/fxlssql.h"
#include "controls/qvstatusline.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "controls/rdata_excel.h"
#include "controls/rdata_testsupport.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbscripted.h"
#include "platform/workbook/workbookerror.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

namespace rdata_excel_test {


using namespace Qt::StringLiterals;

namespace {

// The path is built in at compile time from the source directory, so the scripts are found
// whatever directory the tests run in. It ends with a slash because script names are appended to
// it directly.
const QString kWorkbookScripts = QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/");

// Runs a helper script to its end and returns its standard output. A bad exit code is recorded as
// a non-fatal failure with the script's error text, and the caller still gets whatever was
// printed, so later checks of the same test may fail as a consequence.
QByteArray runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList{kWorkbookScripts + script} + args);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Output that is not valid JSON gives an empty object. The lookups below then find nothing and the
// expectations fail, rather than the test crashing.
QJsonObject readBack(const QString& xlsx)
{
    return QJsonDocument::fromJson(runPython(u"readback.py"_s, {xlsx})).object();
}

// A sheet that is not in the workbook comes back as an empty object, which looks the same as a
// sheet without cells. Tests that care about the sheet itself therefore also check a value in it
// or the list of sheets.
QJsonObject sheetOf(const QJsonObject& book, const QString& sheet)
{
    return book[u"data"_s].toObject()[sheet].toObject();
}

QJsonObject cellOf(const QJsonObject& book, const QString& sheet, const QString& cell)
{
    return sheetOf(book, sheet)[u"cells"_s].toObject()[cell].toObject();
}

// The frame's owner as the export sees it. A test picks the kind of window, supplies what a
// refresh does and afterwards reads how often one was asked for.
struct Host final : IDataFrameHost {
    TDataHostKind kind = TDataHostKind::Other;
    std::function<void()> refresh;
    int refreshes = 0;
    TDataHostKind DataHostKind() const override { return kind; }
    // Only field 1 has a comment. With kColumns that is "n", so an export with comment titles
    // shows both the comment and the fallback to the field name.
    QString FieldComment(int i) const override { return i == 1 ? u"数量"_s : QString(); }
    // Reports success even when no refresh action is set. That lets a test reach the point where
    // the host agreed but the query is still closed.
    bool RefreshBeforeExport() override
    {
        ++refreshes;
        if (refresh)
            refresh();
        return true;
    }
};

// Posts Esc at the first record when asked to.
struct Status final : IStatusLine {
    QWidget* escTo = nullptr;
    int defaults = 0;
    void SetLoopMessage(int now, int) override
    {
        // A call with 0 is ignored, so the key goes out only once a record has been counted.
        // Clearing escTo afterwards limits it to one Esc per export.
        if (escTo && now > 0) {
            // The event must come from the heap, because postEvent takes ownership of it. It is
            // delivered only when the export next lets events be processed.
            QCoreApplication::postEvent(escTo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            escTo = nullptr;
            QThread::msleep(60);   // past the cancel service's pump interval: the next poll reads it
        }
    }
    void SetDefMessage() override { ++defaults; }
    void SetMessage(const QString&) override {}
};

// Used both as the frame's SQL and as the statement the fixture answers, which keeps the two
// identical.
const QString kSelect = u"select * from t"_s;

QJsonObject sized(const QString& name, const QString& type, int size)
{
    QJsonObject c = column(name, type);
    c[u"size"_s] = size;
    return c;
}

const QJsonArray kColumns{sized(u"name"_s, u"varchar"_s, 12), column(u"n"_s, u"int"_s),
                          column(u"at"_s, u"datetime"_s), sized(u"note"_s, u"nvarchar"_s, 20),
                          sized(u"bin"_s, u"varbinary"_s, 4)};
// The values cover text that a spreadsheet could alter: leading zeros, a leading apostrophe, a
// tab, CR LF and a lone CR. The second record adds a negative number and nulls, in a date and in a
// binary field.
const QJsonArray kRows{
    QJsonArray{u"007"_s, 42, u"2024-01-31 12:00:00.000"_s, u"a\tb\r\nc"_s, u"0x01"_s},
    QJsonArray{u"'abc"_s, -5, QJsonValue(), u"x\ry"_s, QJsonValue()},
};

class ExcelExportTest : public TempHomeTest {
protected:
    // Option is global, so every setting these tests depend on is given a known value here. A test
    // then changes only what it is about.
    void SetUp() override
    {
        Option.TempDir = home.path() + u"/temp/"_s;
        Option.ExcelDir = home.path() + u"/out/"_s;
        // With true the command asks only for a file, through the prompt installed below. The
        // tests that set it to false get the TfrmXlsSQL dialog instead.
        Option.ExcelDialog = true;
        Option.ExcelRefresh = false;
        Option.ExcelMode = 0;
        Option.ExcelTitle = tmColumnName;
        Option.AutoTran = false;
        QDir().mkpath(Option.ExcelDir);
        SetStatusLine(&status);
        // The prompt reads savePath when it is called, not when it is installed, so a test can
        // still change the path up to the click. Each suggested name is kept for checking.
        SetExportPrompts({[this](QWidget*, const QString& suggested) -> std::optional<QString> {
                              suggestions << suggested;
                              return savePath;
                          },
                          {}});
    }
    void TearDown() override
    {
        // The prompt captures this fixture and the status line points to one of its members. Both
        // are taken out before the fixture is destroyed, otherwise the next user would reach freed
        // memory.
        SetExportPrompts({});
        SetStatusLine(nullptr);
        Option = m_saved;
    }

    // Builds a new session and frame around the given data. The returned reference is valid only
    // until the next call, which destroys the frame behind it. With openIt false the query stays
    // closed, for tests where the host has to open it.
    TfraData& frame(const QJsonArray& columns, const QJsonArray& rows, bool openIt = true)
    {
        // The old frame goes first because its query still points to the old session, which the
        // next line destroys.
        m_frame.reset();
        m_db = std::make_unique<ScriptedSession>(fixture(columns, rows));
        m_frame = std::make_unique<TfraData>(nullptr, &host);
        m_frame->qryData.setConnection(m_db.get());
        m_frame->SetSQL(kSelect);
        m_frame->SetTableName(u"dbo.T1"_s);
        if (openIt)
            reopen();
        return *m_frame;
    }

    // Also serves as the host's refresh action, so a refresh in these tests runs the same steps as
    // the first opening.
    void reopen()
    {
        m_frame->Prepare();
        m_frame->Open();
    }

    QString fixture(const QJsonArray& columns, const QJsonArray& rows)
    {
        // The counter gives each call its own file, fixture1.json, fixture2.json and so on, so a
        // test that builds several frames never rewrites an earlier script.
        const QString path = home.path() + u"/fixture%1.json"_s.arg(++m_fixtures);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, QJsonArray{answer(kSelect, columns, rows)}}}).toJson());
        return path;
    }

    // Answers every message box that follows with its first button, keeping its text.
    void answerBoxes(int count = 1)
    {
        if (count == 0)
            return;
        // One handler answers one box and then arms the next with a lower count, so answerBoxes(2)
        // handles two boxes and stops at 0. It must be called before the action that opens the
        // box, since that action does not return until the box is closed.
        whenModal<TqvMsgDialog>([this, count](TqvMsgDialog& box) {
            // Carriage returns are dropped so that expected texts can be written with plain line
            // feeds.
            boxes << box.message().remove(u'\r');
            box.button(box.buttonIds().constFirst())->click();
            answerBoxes(count - 1);
        });
    }

    Host host;
    Status status;
    QStringList suggestions;
    QStringList boxes;
    // The base class is constructed first, so home already exists when this default is computed.
    std::optional<QString> savePath = home.path() + u"/out/result.xlsx"_s;

private:
    // Copied while the fixture is constructed, which is before SetUp changes the options. TearDown
    // puts this copy back.
    TqvOption m_saved = Option;
    // Declared before m_frame on purpose: members are destroyed in reverse order, so the frame and
    // its query go before the session they use.
    std::unique_ptr<ScriptedSession> m_db;
    std::unique_ptr<TfraData> m_frame;
    int m_fixtures = 0;
};

// Expected cell contents as read back: value (null for an empty cell), type, number format.
struct CellCase {
    const char* cell;
    QJsonValue value;
    const char* type;
    const char* format;
};

// Each case is traced by its cell name, so a failure says which cell was wrong. A null type or
// format means that property is not checked.
void expectCells(const QJsonObject& book, const QString& sheet, std::initializer_list<CellCase> cells)
{
    for (const CellCase& c : cells) {
        SCOPED_TRACE(c.cell);
        const QJsonObject got = cellOf(book, sheet, QString::fromLatin1(c.cell));
        // An empty cell may be reported with a null value or not be reported at all, and both
        // count as empty.
        if (c.value.isNull())
            EXPECT_TRUE(got[u"v"_s].isNull() || got[u"v"_s].isUndefined()) << "an empty cell";
        else
            EXPECT_EQ(got[u"v"_s], c.value);
        if (c.type) {
            EXPECT_EQ(got[u"type"_s].toString(), QString::fromLatin1(c.type));
        }
        if (c.format) {
            EXPECT_EQ(got[u"fmt"_s].toString(), QString::fromLatin1(c.format));
        }
    }
}

} // namespace

// The placement holds column and row counted from 0, then the horizontal and titles flags. {2, 4,
// false, true} therefore puts the titles at C5, the first record in row 6 and the second in row 7.
// C8 is checked to be empty to show that nothing follows the last record.
TEST_F(ExcelExportTest, VerticalWithTitlesFromTheStartCell)
{
    TfraData& f = frame(kColumns, kRows);
    const QStringList titles{u"name"_s, u"n"_s, u"at"_s, u"note"_s, u"bin"_s};
    savePath = home.path() + u"/out/vertical.xlsx"_s;
    WriteExcelFile(f.qryData, {*savePath, {}, {}, {2, 4, false, true}}, titles);
    const QJsonObject book = readBack(*savePath);
    // Line breaks are expected as a single line feed: "a\tb\r\nc" reads back as "a\tb\nc" and
    // "x\ry" as "x\ny". The binary value is left out although the record has one, while its title
    // is written. The date loses its milliseconds to match the cell format.
    expectCells(book, u"Sheet1"_s,
                {{"C5", u"name"_s, "str", "@"},
                 {"G5", u"bin"_s, "str", nullptr},
                 {"C6", u"007"_s, "str", "@"},
                 {"D6", 42, "int", "General"},
                 {"E6", u"2024-01-31 12:00:00"_s, "datetime", "yyyy/mm/dd hh:mm:ss"},
                 {"F6", u"a\tb\nc"_s, "str", "@"},
                 {"G6", QJsonValue(), nullptr, nullptr},
                 {"C7", u"'abc"_s, "str", "@"},
                 {"D7", -5, "int", nullptr},
                 {"E7", QJsonValue(), nullptr, nullptr},
                 {"F7", u"x\ny"_s, "str", nullptr},
                 {"C8", QJsonValue(), nullptr, nullptr}});
    // The apostrophe has to be part of the value. If it were stored as the cell's quote-prefix
    // flag, the text would read back without it or with the flag set.
    EXPECT_FALSE(cellOf(book, u"Sheet1"_s, u"C7"_s)[u"quote"_s].toBool()) << "the apostrophe is data";
    // The fields' display widths in characters (as the grid left them), with the cell padding
    // the file stores.
    const QJsonObject widths = sheetOf(book, u"Sheet1"_s)[u"widths"_s].toObject();
    // Column names count from 1 and the data starts at C, hence 3 + i. A field 12 characters wide
    // must read back as 12.7109375, and widths outside 1 to 255 are brought to the nearer limit.
    for (int i = 0; i < f.qryData.fieldCount(); ++i) {
        const QString col = columnName(3 + i);
        EXPECT_DOUBLE_EQ(widths[col].toDouble(), std::clamp(f.qryData.field(i).displayWidth(), 1, 255) + 0.7109375)
            << col.toStdString();
    }
    // The cursor stays at A1 even though the data starts at C5.
    EXPECT_EQ(sheetOf(book, u"Sheet1"_s)[u"active_cell"_s].toString(), u"A1"_s);
}

TEST_F(ExcelExportTest, PlacementByDirectionAndTitles)
{
    struct Case {
        const char* why;
        TExcelPlacement at;
        std::initializer_list<CellCase> cells;
    };
    // In a horizontal export the fields run downwards and the records to the right. From C5 with
    // titles, the five names fill C5 to C9, the first record is column D and the second column E.
    // Without titles the first record takes the start column itself, so from A1 the second one
    // begins at B1.
    const Case cases[] = {
        {"vertical without titles starts at the start cell", {2, 4, false, false},
         {{"C5", u"007"_s, "str", "@"}, {"D5", 42, "int", nullptr}, {"C6", u"'abc"_s, "str", nullptr}}},
        {"horizontal: titles down the start column, a record per column", {2, 4, true, true},
         {{"C5", u"name"_s, "str", "@"}, {"C6", u"n"_s, "str", nullptr}, {"C9", u"bin"_s, "str", nullptr},
          {"D5", u"007"_s, "str", "@"}, {"D6", 42, "int", nullptr},
          {"D7", u"2024-01-31 12:00:00"_s, "datetime", "yyyy/mm/dd hh:mm:ss"},
          {"E5", u"'abc"_s, "str", "@"}, {"E6", -5, "int", nullptr}, {"F5", QJsonValue(), nullptr, nullptr}}},
        {"horizontal without titles", {0, 0, true, false},
         {{"A1", u"007"_s, "str", "@"}, {"B1", u"'abc"_s, "str", "@"}, {"B2", -5, "int", nullptr}}},
    };
    TfraData& f = frame(kColumns, kRows);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = home.path() + u"/out/placed%1.xlsx"_s.arg(++n);
        WriteExcelFile(f.qryData, {file, {}, {}, c.at}, {u"name"_s, u"n"_s, u"at"_s, u"note"_s, u"bin"_s});
        const QJsonObject book = readBack(file);
        expectCells(book, u"Sheet1"_s, c.cells);
        // Horizontal exports use a fixed width of 20 characters plus padding, since one column
        // mixes all fields. Column A has it even in the case that starts at C.
        if (c.at.horizontal) {
            EXPECT_DOUBLE_EQ(sheetOf(book, u"Sheet1"_s)[u"widths"_s].toObject()[u"A"_s].toDouble(), 20.7109375);
        }
    }
}

// Numbers that a double cannot hold exactly are expected as right-aligned text, the others as real
// numbers. All cases share one export: each is a column of a single record, written without
// titles, so case 0 is read from A1, case 1 from B1 and so on.
TEST_F(ExcelExportTest, BigNumbersKeepEveryDigit)
{
    struct Case {
        const char* why;
        QJsonObject column;
        QString stored;
        QJsonValue value;   // as read back
        const char* type;
        const char* align;  // right for numbers kept as text
    };
    QJsonObject dec = column(u"d"_s, u"decimal"_s);
    dec[u"precision"_s] = 38;
    dec[u"scale"_s] = 4;
    // 9007199254740991 is 2^53 - 1 and stays a number. 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992, so it becomes text. For decimal and money the digits
    // count: 12345678901234.5 has 15 and stays a number, 1234567890123456.78 has 18 and becomes
    // text, and 123456789012345.0000 counts as 15 because its trailing zeros do not matter. A
    // float is a double already and stays a number whatever its digits.
    const Case cases[] = {
        {"largest exact integer", column(u"b"_s, u"bigint"_s), u"9007199254740991"_s, 9007199254740991.0, "int", nullptr},
        {"one past it", column(u"b"_s, u"bigint"_s), u"9007199254740993"_s, u"9007199254740993"_s, "str", "right"},
        {"nineteen digits", column(u"b"_s, u"bigint"_s), u"1234567890123456789"_s, u"1234567890123456789"_s, "str", "right"},
        {"negative past the limit", column(u"b"_s, u"bigint"_s), u"-9007199254740993"_s, u"-9007199254740993"_s, "str", "right"},
        {"decimal of 15 digits", dec, u"12345678901234.5"_s, 12345678901234.5, "float", nullptr},
        {"decimal of 18 digits", dec, u"1234567890123456.78"_s, u"1234567890123456.78"_s, "str", "right"},
        {"small negative decimal", dec, u"-0.0001"_s, -0.0001, "float", nullptr},
        {"trailing zeros are no digits", dec, u"123456789012345.0000"_s, 123456789012345.0, "int", nullptr},
        {"money near its limit", column(u"m"_s, u"money"_s), u"922337203685477.5807"_s, u"922337203685477.5807"_s, "str", "right"},
        {"money", column(u"m"_s, u"money"_s), u"-12.5000"_s, -12.5, "float", nullptr},
        {"float keeps its value", column(u"f"_s, u"float"_s), u"0.30000000000000004"_s, 0.30000000000000004, "float", nullptr},
    };
    QJsonArray columns;
    QJsonArray row;
    for (const Case& c : cases) {
        columns.append(c.column);
        row.append(c.stored);
    }
    // A null goes after the last case. With 11 cases it lands in L1 and must stay an empty cell,
    // not become 0.
    columns.append(column(u"nothing"_s, u"int"_s));
    row.append(QJsonValue());
    TfraData& f = frame(columns, QJsonArray{row});
    WriteExcelFile(f.qryData, {*savePath, {}, {}, {0, 0, false, false}}, {});
    const QJsonObject book = readBack(*savePath);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        const QJsonObject got = cellOf(book, u"Sheet1"_s, columnName(i + 1) + u"1"_s);
        EXPECT_EQ(got[u"v"_s], c.value);
        EXPECT_EQ(got[u"type"_s].toString(), QString::fromLatin1(c.type));
        // A case without an alignment expects an empty string, so a real number that was aligned
        // explicitly would fail as well.
        EXPECT_EQ(got[u"align"_s].toString(), QString::fromLatin1(c.align ? c.align : ""));
    }
    EXPECT_TRUE(cellOf(book, u"Sheet1"_s, columnName(int(std::size(cases)) + 1) + u"1"_s)[u"v"_s].isNull());
}

TEST_F(ExcelExportTest, TemplateSheetFoundOrAddedAndTheRestKept)
{
    const QString form = home.path() + u"/form.xlsx"_s;
    runPython(u"make_template.py"_s, {form});
    // The template is read back before any export, which gives the state its parts are compared
    // with later.
    const QJsonObject before = readBack(form);
    TfraData& f = frame(kColumns, kRows);
    struct Case {
        const char* why;
        QString sheet;
        QString written;
    };
    // The name "other" must find the sheet "Other", so the lookup ignores case and keeps the
    // template's spelling. With no name at all the data goes to "Form".
    const Case cases[] = {
        {"an existing sheet is written", u"other"_s, u"Other"_s},
        {"a missing one is added", u"New"_s, u"New"_s},
        {"no name: the template's active sheet", QString(), u"Form"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // {7, 9} is H10, so the title is expected there and the first record in H11. Each case
        // writes over the previous result but starts again from the untouched template.
        WriteExcelFile(f.qryData, {*savePath, c.sheet, form, {7, 9, false, true}}, {u"name"_s});
        const QJsonObject book = readBack(*savePath);
        EXPECT_EQ(cellOf(book, c.written, u"H10"_s)[u"v"_s].toString(), u"name"_s);
        EXPECT_EQ(cellOf(book, c.written, u"H11"_s)[u"v"_s].toString(), u"007"_s);
        // The template's own text must survive in each case, including the one that writes to this
        // very sheet further down.
        EXPECT_EQ(cellOf(book, u"Form"_s, u"A1"_s)[u"v"_s].toString(), u"テーブル定義"_s);
        const QJsonObject parts = book[u"parts"_s].toObject();
        for (const QString& kept : {u"xl/media/image1.png"_s, u"xl/theme/theme1.xml"_s}) {
            EXPECT_EQ(parts[kept], before[u"parts"_s].toObject()[kept]) << kept.toStdString();
        }
        // Three sheets means the new one was added beside the two already there and replaced
        // neither.
        if (c.written == u"New"_s) {
            EXPECT_EQ(book[u"sheets"_s].toArray().size(), 3);
        }
    }
}

TEST_F(ExcelExportTest, BadTemplatesAndNamesAreRefusedWithTheLayersMessage)
{
    TfraData& f = frame(kColumns, kRows);
    const QString xls = home.path() + u"/old.xls"_s;
    {
        // The inner block closes the file, so its bytes are on disk before the export opens it.
        QFile x(xls);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));   // a compound document
    }
    const QString damaged = home.path() + u"/damaged.xlsx"_s;
    {
        QFile d(damaged);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("not a package");
    }
    struct Case {
        const char* why;
        QString form;
        QString sheet;
        WorkbookError::Kind kind;
    };
    const Case cases[] = {
        {"binary workbook", xls, QString(), WorkbookError::Kind::OldFormat},
        {"damaged template", damaged, QString(), WorkbookError::Kind::Damaged},
        {"apostrophe at the end of a sheet name", QString(), u"x'"_s, WorkbookError::Kind::SheetName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // WriteExcelFile is called directly, so the error arrives as an exception and its kind can
        // be compared. Through the button it would only be seen as a message box.
        try {
            WriteExcelFile(f.qryData, {*savePath, c.sheet, c.form, {}}, {});
            ADD_FAILURE() << "no error";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
    // Checked once after the loop: none of the refused exports may have created the target file.
    EXPECT_FALSE(QFile::exists(*savePath));
}

TEST_F(ExcelExportTest, LimitsOfTheSheetFromTheStartCell)
{
    const QString columns = u"Excelの最大列数を超えているため、出力できません。"_s;
    const QString rows = u"Excelの最大行数を超えているため、出力できません。"_s;
    struct Case {
        const char* why;
        TExcelPlacement at;
        int fields;
        int records;
        QString message;
    };
    // A sheet has 16384 columns and 1048576 rows, and the start offset and the title line count
    // too. Horizontal: 255 + 1 + 16128 = 16384 just fits, one record more does not, and without
    // titles that record fits again. Vertical: 65535 + 1 + 983040 = 1048576 fits. For the fields,
    // 1048570 + 7 = 1048577 rows and 255 + 16130 = 16385 columns are each one too many.
    const Case cases[] = {
        {"horizontal up to the last column", {255, 0, true, true}, 3, 16128, QString()},
        {"horizontal past it", {255, 0, true, true}, 3, 16129, columns},
        {"horizontal without titles", {255, 0, true, false}, 3, 16129, QString()},
        {"horizontal fields past the last row", {0, 1048570, true, true}, 7, 1, rows},
        {"vertical up to the last row", {0, 65535, false, true}, 3, 983040, QString()},
        {"vertical past it", {0, 65535, false, true}, 3, 983041, rows},
        {"vertical fields past the last column", {255, 0, false, true}, 16130, 1, columns},
        {"a million records and more", {0, 65535, false, true}, 3, 2147483647, rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ExcelLimitText(c.at, c.fields, c.records), c.message);
    }
}

TEST_F(ExcelExportTest, CommandSuggestsASafeUniqueNameAndRemembersTheFolder)
{
    TfraData& f = frame(kColumns, kRows);
    // A table name with path characters must not lead out of the export folder. The slashes are
    // dropped, giving "dbo..T1". That file is created on the next line, so the suggestion has to
    // move on to "dbo..T101".
    f.SetTableName(u"dbo/../T1"_s);
    QFile(Option.ExcelDir + u"dbo..T1.xlsx"_s).open(QIODevice::WriteOnly);
    savePath = home.path() + u"/elsewhere/book.xlsx"_s;
    answerBoxes();
    // Opening the frame may already have used the status line, so the count starts here and covers
    // the click alone.
    status.defaults = 0;
    f.btnExcelClick();
    EXPECT_EQ(suggestions, QStringList{home.path() + u"/out/dbo..T101.xlsx"_s});
    EXPECT_EQ(boxes, QStringList{u"ファイルに出力しました。"_s});
    // The folder of the file actually chosen is remembered, not the suggested one, and it keeps
    // its closing slash.
    EXPECT_EQ(Option.ExcelDir, home.path() + u"/elsewhere/"_s);
    const QJsonObject book = readBack(*savePath);
    EXPECT_EQ(cellOf(book, u"Sheet1"_s, u"A1"_s)[u"v"_s].toString(), u"name"_s);
    EXPECT_EQ(status.defaults, 1);
    // No override cursor may be left once the command has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExcelExportTest, CommentTitlesFallBackToFieldNames)
{
    Option.ExcelTitle = tmComment;
    TfraData& f = frame(kColumns, kRows);
    answerBoxes();
    f.btnExcelClick();
    const QJsonObject book = readBack(*savePath);
    expectCells(book, u"Sheet1"_s, {{"A1", u"name"_s, "str", nullptr}, {"B1", u"数量"_s, "str", nullptr}});
}

TEST_F(ExcelExportTest, RefreshThroughTheHostAndNoResultAfterIt)
{
    struct Case {
        const char* why;
        bool openFirst;
        bool refreshOption;
        bool hostOpens;
        int refreshes;
        QString message;
    };
    // The host is asked when the option is on or when the query is closed. In the last case it is
    // asked once but opens nothing, so the user is told that the SQL gave no result and no file
    // appears.
    const Case cases[] = {
        {"open, no refresh asked", true, false, false, 0, u"ファイルに出力しました。"_s},
        {"open, refresh asked", true, true, true, 1, u"ファイルに出力しました。"_s},
        {"closed: the host opens it", false, false, true, 1, u"ファイルに出力しました。"_s},
        {"closed and still closed", false, false, false, 1, u"SQL が結果を返しませんでした。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A file left by the previous case would make the existence check below pass wrongly.
        QFile::remove(*savePath);
        Option.ExcelRefresh = c.refreshOption;
        host.refreshes = 0;
        // The action runs during the click, after frame() has built this case's frame, so reopen()
        // acts on the new one.
        host.refresh = c.hostOpens ? std::function<void()>([this] { reopen(); }) : std::function<void()>();
        TfraData& f = frame(kColumns, kRows, c.openFirst);
        boxes.clear();
        answerBoxes();
        f.btnExcelClick();
        EXPECT_EQ(host.refreshes, c.refreshes);
        EXPECT_EQ(boxes, QStringList{c.message});
        EXPECT_EQ(QFile::exists(*savePath), c.hostOpens || c.openFirst);
    }
}

TEST_F(ExcelExportTest, EscSavesTheRecordsSoFarAndSaysSo)
{
    TfraData& f = frame(kColumns, kRows);
    f.show();
    // Armed after the frame is opened and shown, so the key can only interrupt the export itself.
    status.escTo = &f;
    answerBoxes();
    f.btnExcelClick();
    ASSERT_EQ(boxes.size(), 1);
    // One of two records was written when Esc took effect, and the message has to name both
    // numbers.
    EXPECT_EQ(boxes[0], ExportInterruptedText(1, 2).remove(u'\r'));
    const QJsonObject book = readBack(*savePath);
    // Row 1 holds the titles, so A2 is the finished record and A3 must be empty. The interrupted
    // export still leaves a readable workbook.
    expectCells(book, u"Sheet1"_s, {{"A2", u"007"_s, "str", nullptr}, {"A3", QJsonValue(), nullptr, nullptr}});
    EXPECT_FALSE(f.qryData.controlsDisabled());
}

TEST_F(ExcelExportTest, FailedSaveLeavesTheOldWorkbookWhole)
{
    QJsonArray rows;
    // Every text carries its row number, so no two are equal and the workbook stays well above the
    // 4096 bytes allowed below.
    for (int i = 0; i < 2000; ++i)
        rows.append(QJsonArray{u"a value long enough to pass the file size limit %1"_s.arg(i), i, QJsonValue(),
                               QJsonValue(), QJsonValue()});
    TfraData& f = frame(kColumns, rows);
    const QByteArray old = "an older workbook";
    {
        QFile file(*savePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    answerBoxes();
    {
        // The limit lasts only for this block. It must be gone before the checks, and it covers
        // nothing but the click.
        const FileSizeLimit full(4096);
        f.btnExcelClick();
    }

    QFile file(*savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old content is compared byte for byte, so a target that was cut short or partly
    // overwritten before the failure would be noticed.
    EXPECT_EQ(file.readAll(), old);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes[0], u"ファイルに出力しました。"_s);
    EXPECT_EQ(QDir(home.path() + u"/out"_s).entryList(QDir::Files), QStringList{u"result.xlsx"_s}) << "no temporary left";
    EXPECT_EQ(Option.ExcelDir, home.path() + u"/out/"_s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f.qryData.controlsDisabled());
}

// ---- the settings dialog -----------------------------------------------------------------

TEST_F(ExcelExportTest, DialogChecksRowSheetTemplateAndOverwrite)
{
    const QString existing = home.path() + u"/out/existing.xlsx"_s;
    QFile(existing).open(QIODevice::WriteOnly);
    // The dialog accepts start rows 1 to 65536, which is narrower than the sheet's own limit.
    // Cases on both sides of each end follow.
    const QString rowMessage = u"行は 1 ～ 65536 の範囲で指定して下さい。"_s;
    const QString sheetMessage = u"次の使用できない文字が含まれています。\n"
                                 u"コロン(:)、円記号(\\)、疑問符(?)、アスタリスク(*)、左角かっこ([)、右角かっこ(]、スラッシュ(/)"_s;
    struct Case {
        const char* why;
        QString row;
        QString sheet;
        QString form;
        QString file;
        bool overwrite;          // the answer to the overwrite question, when asked
        QStringList messages;
        bool accepted;
    };
    const QString fresh = home.path() + u"/out/fresh.xlsx"_s;
    const QString missing = home.path() + u"/none.xlsx"_s;
    const Case cases[] = {
        {"row 0", u"0"_s, {}, {}, fresh, false, {rowMessage}, false},
        {"row 65537", u"65537"_s, {}, {}, fresh, false, {rowMessage}, false},
        {"row 1", u"1"_s, {}, {}, fresh, false, {}, true},
        {"row 65536", u"65536"_s, {}, {}, fresh, false, {}, true},
        {"bracket in the sheet name", u"1"_s, u"a[b"_s, {}, fresh, false, {sheetMessage}, false},
        {"slash in the sheet name", u"1"_s, u"a/b"_s, {}, fresh, false, {sheetMessage}, false},
        {"missing template", u"1"_s, {}, missing, fresh, false, {missing + u" が存在しません。"_s}, false},
        {"existing file kept", u"1"_s, {}, {}, existing, false,
         {existing + u" はすでに存在します。\n上書きしますか？"_s}, false},
        {"existing file overwritten", u"1"_s, {}, {}, existing, true,
         {existing + u" はすでに存在します。\n上書きしますか？"_s}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmXlsSQL dialog(nullptr, TDataHostKind::Other);
        dialog.txtRow->setText(c.row);
        dialog.txtSheet->setText(c.sheet);
        dialog.txtFormFile->setText(c.form);
        dialog.SetSaveFile(c.file);
        boxes.clear();
        // The handler is armed only when a box is expected. Otherwise it would stay pending and
        // could answer a box of a later case.
        if (!c.messages.isEmpty()) {
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                boxes << box.message().remove(u'\r');
                // Only the overwrite question has a No button. It must also be the default, so
                // that pressing Enter by habit does not replace a file.
                if (box.buttonIds().contains(IDNO)) {
                    EXPECT_EQ(box.defaultButtonId(), IDNO);
                }
                box.button(box.buttonIds().contains(IDNO) ? (c.overwrite ? IDYES : IDNO) : IDOK)->click();
            });
        }
        // The handler is called without showing the dialog. Its result starts as rejected, so it
        // stays that way unless the checks pass and accept it.
        dialog.btnOkClick();
        EXPECT_EQ(boxes, c.messages);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    }
}

// The options count rows and columns from 0 while the dialog shows them from 1. Top 4 appears as
// row 5 and Left 255 as "IV", the 256th and last entry of the list. On the way back, row 7 is
// stored as 6 and list index 2 as 2.
TEST_F(ExcelExportTest, DialogStartsFromTheOptionsAndStoresThem)
{
    Option.ExcelSheet = u"Data"_s;
    Option.ExcelTop = 4;
    Option.ExcelLeft = 255;
    Option.ExcelMode = 1;
    Option.ExcelTitle = tmComment;
    TfrmXlsSQL dialog(nullptr, TDataHostKind::Table);
    EXPECT_EQ(dialog.cmbColumn->count(), 256);
    EXPECT_EQ(dialog.cmbColumn->currentText(), u"IV"_s);
    EXPECT_EQ(dialog.StartRow(), 5);
    EXPECT_EQ(dialog.SheetName(), u"Data"_s);
    auto* comment = namedChild<QRadioButton>(dialog, u"rdoExcelTitle1"_s);
    EXPECT_TRUE(comment->isEnabled());
    EXPECT_TRUE(comment->isChecked());

    // The file does not exist yet, so OK asks nothing and no box handler is needed.
    dialog.SetSaveFile(home.path() + u"/out/new.xlsx"_s);
    dialog.cmbColumn->setCurrentIndex(2);
    dialog.txtRow->setText(u"7"_s);
    namedChild<QRadioButton>(dialog, u"rdoExcel0"_s)->setChecked(true);
    namedChild<QRadioButton>(dialog, u"rdoExcelTitle2"_s)->setChecked(true);
    dialog.chkRefresh->setChecked(true);
    dialog.btnOkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Option.ExcelLeft, 2);
    EXPECT_EQ(Option.ExcelTop, 6);
    EXPECT_EQ(Option.ExcelMode, 0);
    EXPECT_EQ(Option.ExcelTitle, tmNone);
    EXPECT_TRUE(Option.ExcelRefresh);
}

// The option asks for comment titles, but the result of an SQL window cannot offer them. The
// button is disabled and the selection moves to the first title choice instead of staying on a
// disabled one.
TEST_F(ExcelExportTest, SqlWindowResultHasNoCommentTitles)
{
    Option.ExcelTitle = tmComment;
    TfrmXlsSQL dialog(nullptr, TDataHostKind::SQLWindow);
    EXPECT_FALSE(namedChild<QRadioButton>(dialog, u"rdoExcelTitle1"_s)->isEnabled());
    EXPECT_TRUE(namedChild<QRadioButton>(dialog, u"rdoExcelTitle0"_s)->isChecked());
}

TEST_F(ExcelExportTest, CommandThroughTheDialog)
{
    Option.ExcelDialog = false;
    Option.ExcelTop = 0;
    Option.ExcelLeft = 0;
    Option.ExcelSheet.clear();
    Option.ExcelForm.clear();
    host.kind = TDataHostKind::SQLWindow;
    TfraData& f = frame(kColumns, kRows);
    const QString file = home.path() + u"/out/dialog.xlsx"_s;
    bool refreshEnabled = false;
    // The handler runs inside btnExcelClick, while the dialog is open. What it sees is therefore
    // kept in locals and checked after the click returns. It captures by reference, which holds
    // because those locals outlive the call.
    whenModal<TfrmXlsSQL>([&](TfrmXlsSQL& dialog) {
        refreshEnabled = dialog.chkRefresh->isEnabled();
        suggestions << dialog.SaveFile();
        dialog.SetSaveFile(file);
        dialog.txtSheet->setText(u"Result"_s);
        dialog.cmbColumn->setCurrentIndex(2);
        dialog.txtRow->setText(u"5"_s);
        dialog.btnOk->click();
    });
    // A second handler, for the message that follows once the dialog has been accepted.
    answerBoxes();
    f.btnExcelClick();
    EXPECT_TRUE(refreshEnabled);
    EXPECT_EQ(suggestions, QStringList{home.path() + u"/out/dbo.T1.xlsx"_s});
    EXPECT_EQ(boxes, QStringList{u"ファイルに出力しました。"_s});
    const QJsonObject book = readBack(file);
    // A new workbook contains just the named sheet, with no default "Sheet1" beside it.
    EXPECT_EQ(book[u"sheets"_s].toArray(), QJsonArray{u"Result"_s});
    expectCells(book, u"Result"_s, {{"C5", u"name"_s, "str", nullptr}, {"C6", u"007"_s, "str", "@"}});
}

// The file boxes' "..." buttons are on the Tab road, right after their boxes.
TEST_F(ExcelExportTest, TabReachesTheBrowseButtonsAfterTheirBoxes)
{
    Option.ExcelDialog = false;
    TfraData& f = frame(kColumns, kRows);
    QStringList reached;
    whenModal<TfrmXlsSQL>([&reached](TfrmXlsSQL& dialog) {
        // Focus moves only in an active window, so the keys are sent after the activation has been
        // confirmed.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (TqvStrEdit* box : {dialog.txtSaveFile, dialog.txtFormFile}) {
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Tab);
            // Without a focused widget an empty name is recorded, so the comparison below fails
            // instead of the test crashing.
            reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        // From the last browse button, Shift+Tab must lead back to its own box, which shows that
        // the order holds in both directions.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        dialog.btnCancel->click();
    });
    f.btnExcelClick();
    EXPECT_EQ(reached, (QStringList{u"btnSaveFile"_s, u"btnFormFile"_s, u"txtFormFile"_s}));
}

TEST_F(ExcelExportTest, CancelledDialogWritesNothing)
{
    Option.ExcelDialog = false;
    TfraData& f = frame(kColumns, kRows);
    // No box handler is armed, because a cancelled dialog is expected to end the command without a
    // message.
    whenModal<TfrmXlsSQL>([](TfrmXlsSQL& dialog) { dialog.btnCancel->click(); });
    f.btnExcelClick();
    EXPECT_TRUE(QDir(Option.ExcelDir).entryList(QDir::Files).isEmpty());
}

} // namespace rdata_excel_test
