// The options dialog as the user meets it: its pages, every control against its option
// field, the OK checks, Cancel, and what OK changes at once in the open windows.
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbtypes.h"
#include "platform/settings/settingsstore.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fmain_edit_model.h"
#include "shell/fobject.h"
#include "shell/foption.h"
#include "shell/objactions_model.h"
#include "support/qvtest.h"
#include "fmain_help_fakes_test.h"
#include "fobject_fakes_test.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace foption_test {

using namespace Qt::StringLiterals;

namespace {

// A connection window whose list never refills, so the fixture needs only the tree's reads.
class QuietObject : public TfrmObject {
public:
    // The caller passes the trace in and keeps it, so it can clear the recorded steps and read
    // them while the window is open. Two windows may share one trace. The fixture can be replaced
    // when a test needs extra statements.
    static QuietObject* open(TfrmMain& main, std::shared_ptr<SessionTrace> trace, const QString& server,
                             const QJsonObject& fixture = readFixture(u"fobject-v13.json"_s))
    {
        auto* w = new QuietObject(main, std::make_unique<TracingConnection>(fixture, trace));
        return static_cast<QuietObject*>(Open(w, u"Sales"_s, u"sa"_s, u"pw"_s, server));
    }

protected:
    using TfrmObject::TfrmObject;
    // Does nothing, so a selection or rebuild of the tree sends no list queries and these cannot
    // turn up among the recorded steps.
    void ShowObject(bool) override {}
};

// Opens the dialog on a main window. The options, the format options and the date formats of the
// data layer are all global, so they are set or saved before each test and put back after it.
class OptionDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Kept by value, because OK may overwrite the global one and the base class is not relied
        // on to restore it.
        m_format = FormatOption;
        // Databases on top and few kinds keep the trees of the opened connection windows small.
        Option.TreeSort = 0;
        Option.ShowIndex = Option.ShowView = Option.ShowProc = Option.ShowFunc = false;
        Option.ShowTrigger = Option.ShowConst = false;
    }
    void TearDown() override
    {
        FormatOption = m_format;
        // The data layer holds these formats apart from Option. A test that ends with OK changes
        // them, so later tests would show dates in its format.
        setDateTimeFormats(u"yyyy/MM/dd"_s, u"HH:mm:ss"_s);
        WindowTest::TearDown();
    }
    // Shows the dialog with act run on it once it is up; true when it ended with OK.
    bool run(std::function<void(TfrmOption&)> act)
    {
        // The handler has to be waiting before ShowWindow is called, as that call does not return
        // until the handler has ended the dialog.
        whenModal<TfrmOption>(std::move(act));
        return TfrmOption::ShowWindow(*main);
    }
    // Sets the text only. No editingFinished signal goes out, so this tests what OK reads and not
    // what leaving the field does.
    static void setNumber(TfrmOption& w, const QString& name, const QString& text)
    {
        namedChild<TqvNumEdit>(w, name)->setText(text);
    }
    // The buttons of a group are named by the group and their position, so "rdoSort" with 1 finds
    // rdoSort_1.
    static void pick(TfrmOption& w, const QString& group, int index)
    {
        namedChild<QAbstractButton>(w, group + u"_"_s + QString::number(index))->setChecked(true);
    }

private:
    TFormatOption m_format;
};

} // namespace

TEST_F(OptionDialog, OpensFromItsCommandWithSevenTabsAndCancelChangesNothing)
{
    // Writes the settings file first, so there is something on disk to compare with after Cancel.
    SaveOptions();
    const QString file = Registry->store().filePath();
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // Copies of what OK could change: the options, the format options and, just below, the key of
    // one action.
    const TqvOption options = Option;
    const TFormatOption format = FormatOption;
    const QKeySequence copyKey = main->Action(u"actEditCopy"_s)->shortcut();

    QString title;
    QStringList tabs;
    whenModal<TfrmOption>([&](TfrmOption& w) {
        title = w.windowTitle();
        for (int i = 0; i < w.pagOption()->count(); ++i) {
            // Hidden pages stay in the tab widget, so they are skipped here to count what the user
            // sees.
            if (w.pagOption()->isTabVisible(i))
                tabs << w.pagOption()->tabText(i);
        }
        EXPECT_EQ(w.pagOption()->currentIndex(), 0);
        // No connection window is open in this test, so the dialog has none to refer to.
        EXPECT_EQ(w.OwnerForm(), nullptr);
        // The edits reach different stores: options, date format, a folder, the format options and
        // at last a shortcut, so each of them could give away a Cancel that saved something.
        namedChild<QCheckBox>(w, u"chkUserFirst"_s)->toggle();
        pick(w, u"rdoSort"_s, 1);
        setNumber(w, u"txtDataFontSize"_s, u"14"_s);
        setNumber(w, u"txtSQLTop"_s, u"9"_s);
        namedChild<QComboBox>(w, u"cmbDateFormat"_s)->setCurrentText(u"dd/MM/yy"_s);
        namedChild<TqvStrEdit>(w, u"txtTempDir"_s)->setText(u"/tmp/elsewhere"_s);
        pick(w, u"rdoItemReturn"_s, 1);
        namedChild<TqvNumEdit>(w, u"txtIndent"_s)->setText(u"8"_s);
        // The key tree works only while its page is the current one.
        w.pagOption()->setCurrentWidget(namedChild<QWidget>(w, u"tabKey"_s));
        w.fraShortCut()->SelectAction(u"actEditCopy"_s);
        // Hands the key straight to the handler, without focus or real key events.
        w.fraShortCut()->lstShortCutKeyUp(QKeyCombination(Qt::ControlModifier, Qt::Key_Q));
        // Proves that the page had taken the new key, so the unchanged action at the end is due to
        // Cancel.
        EXPECT_EQ(w.fraShortCut()->ShortCutText(u"actEditCopy"_s), u"Ctrl+Q"_s);
        w.btnCancel()->click();
    });
    // Opens the dialog through its menu command, as the user does, and not through run().
    main->Action(u"actToolOption"_s)->trigger();

    EXPECT_EQ(title, u"オプション"_s);
    EXPECT_EQ(tabs, (QStringList{u"オブジェクトリスト"_s, u"定義情報"_s, u"SQL実行"_s, u"データ"_s, u"キー操作"_s,
                                 u"外部出力"_s, u"詳細設定"_s}));
    EXPECT_TRUE(Option == options);
    EXPECT_TRUE(FormatOption == format);
    EXPECT_EQ(main->Action(u"actEditCopy"_s)->shortcut(), copyKey);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes) << "the settings file is left byte for byte";
}

TEST_F(OptionDialog, EveryControlShowsItsFieldAndStoresItBack)
{
    // Each option starts away from its default, is shown, then changed through its control.
    const struct {
        const char* control;
        bool TqvOption::*field;
    } flags[] = {
        {"chkUserFirst", &TqvOption::UserFirst}, {"chkData", &TqvOption::TreeData},
        {"chkProgress", &TqvOption::Progress}, {"chkRowSelect", &TqvOption::RowSelect},
        {"chkDelErr", &TqvOption::DelErr}, {"chkFind", &TqvOption::Find}, {"chkFindAuto", &TqvOption::FindAuto},
        {"chkShowSysObj", &TqvOption::ShowSysObj}, {"chkShowFragment", &TqvOption::ShowFragment},
        {"btnTable", &TqvOption::ShowTable}, {"btnIndex", &TqvOption::ShowIndex}, {"btnView", &TqvOption::ShowView},
        {"btnProc", &TqvOption::ShowProc}, {"btnFunc", &TqvOption::ShowFunc}, {"btnTrigger", &TqvOption::ShowTrigger},
        {"btnSeq", &TqvOption::ShowSeq}, {"btnSynonym", &TqvOption::ShowSynonym}, {"btnConst", &TqvOption::ShowConst},
        {"chkShowDDL", &TqvOption::ShowDDL}, {"chkCloseDDL", &TqvOption::CloseDDL},
        {"chkBackupData", &TqvOption::BackupData}, {"chkShowStorageSource", &TqvOption::ShowStorageSource},
        {"chkDefaultAutoQuote", &TqvOption::DefaultAutoQuote}, {"chkShowColumnSource", &TqvOption::ShowColumnSource},
        {"chkBeforeSource", &TqvOption::SaveBeforeSrc}, {"chkBeforeSrcDialog", &TqvOption::SaveBeforeSrcDialog},
        {"chkBeforeSrcRenum", &TqvOption::SaveBeforeSrcRenum}, {"chkBeforeSrcHead", &TqvOption::SaveBeforeSrcHead},
        {"chkAfterSource", &TqvOption::SaveAfterSrc}, {"chkAfterSrcDialog", &TqvOption::SaveAfterSrcDialog},
        {"chkAfterSrcRenum", &TqvOption::SaveAfterSrcRenum}, {"chkAfterSrcHead", &TqvOption::SaveAfterSrcHead},
        {"chkUsePartial", &TqvOption::UsePartial}, {"chkDraw100ColOver", &TqvOption::Draw100ColOver},
        {"chkUpdateMode", &TqvOption::UpdateMode}, {"chkShowNull", &TqvOption::ShowNull},
        {"chkAddStripe", &TqvOption::AddStripe}, {"chkCurrecyInNumericFormat", &TqvOption::CurrecyInNumericFormat},
        {"chkShowWhereGrid", &TqvOption::ShowWhereGrid}, {"chkWhereAutoQuote", &TqvOption::WhereAutoQuote},
        {"chkExcelRefresh", &TqvOption::ExcelRefresh}, {"chkExcelDialog", &TqvOption::ExcelDialog},
        {"chkPasteDialog", &TqvOption::PasteDialog}, {"chkAutoTran", &TqvOption::AutoTran},
        {"chkUseLowerName", &TqvOption::UseLowerName}, {"chkCodeAssist", &TqvOption::CodeAssist},
        {"chkCheckInternet", &TqvOption::CheckInternet},
    };
    // "shown" is put into the option before the dialog opens and "typed" is entered in it. They
    // differ in each row, so a value that was never stored is noticed. 65535 and 255 are the
    // highest values the checks allow.
    const struct {
        const char* control;
        int TqvOption::*field;
        int shown;
        int typed;
    } numbers[] = {
        {"txtSQLBuf", &TqvOption::SQLBuf, 50, 120},
        {"txtDiagramFontSize", &TqvOption::DiagramFontSize, 11, 12},
        {"txtGridFontSize", &TqvOption::GridFontSize, 13, 14},
        {"txtDataFontSize", &TqvOption::DataFontSize, 15, 16},
        {"txtDataColWidthV", &TqvOption::DataColWidthV, 40, 41},
        {"txtDataColWidthH", &TqvOption::DataColWidthH, 25, 26},
        {"txtDefTopRecord", &TqvOption::DefTopRecord, 200, 123456789},
        {"txtMatrixRow", &TqvOption::ExcelMatrixRow, 70, 65535},
        {"txtMatrixCol", &TqvOption::ExcelMatrixCol, 40, 255},
        {"txtCrossLevel", &TqvOption::CrossLevel, 4, 9},
        {"txtDataGenCommit", &TqvOption::DataGenCommit, 500, 9999999},
        {"txtIdxReorganize", &TqvOption::IdxReorganize, 10, 20},
        {"txtIdxRebuild", &TqvOption::IdxRebuild, 40, 50},
    };
    // Folders come back with a slash at the end, added only when it was not typed. Files and
    // program paths are stored exactly as entered.
    const struct {
        const char* control;
        QString TqvOption::*field;
        QString typed;
        QString stored;
    } texts[] = {
        {"txtBeforeSource", &TqvOption::SaveBeforeSrcDir, u"/tmp/before"_s, u"/tmp/before/"_s},
        {"txtAfterSource", &TqvOption::SaveAfterSrcDir, u"/tmp/after/"_s, u"/tmp/after/"_s},
        {"txtFileDir", &TqvOption::FileDir, u"/tmp/files"_s, u"/tmp/files/"_s},
        {"txtExcelDir", &TqvOption::ExcelDir, u"/tmp/books"_s, u"/tmp/books/"_s},
        {"txtTempDir", &TqvOption::TempDir, u"/tmp/work"_s, u"/tmp/work/"_s},
        {"txtFormSQL", &TqvOption::ExcelForm, u"/tmp/form.xlsx"_s, u"/tmp/form.xlsx"_s},
        {"txtFormMatrix", &TqvOption::ExcelFormMatrix, u"/tmp/matrix.xlsx"_s, u"/tmp/matrix.xlsx"_s},
        {"txtMSFile", &TqvOption::MS_EXE, u"/opt/ssms"_s, u"/opt/ssms"_s},
        {"txtMSDTSFile", &TqvOption::DTS_EXE, u"/opt/dts"_s, u"/opt/dts"_s},
        {"txtMSProfilerFile", &TqvOption::SPF_EXE, u"/opt/profiler"_s, u"/opt/profiler"_s},
    };
    using Get = int (*)(const TqvOption&);
    // A function reads each field because some are integers and others enumerations. The number it
    // returns is also the position of the radio button or list entry.
    const struct {
        const char* control;   // a radio group, or a fixed list
        Get get;
        int shown;
        int picked;
    } choices[] = {
        {"rdoSort", [](const TqvOption& o) { return o.TreeSort; }, 1, 0},
        {"rdoDataShowMode", [](const TqvOption& o) { return o.DataShowMode; }, 2, 1},
        {"rdoExcel", [](const TqvOption& o) { return o.ExcelMode; }, 1, 0},
        {"rdoExcelTitle", [](const TqvOption& o) { return int(o.ExcelTitle); }, 2, 1},
        {"rdoPasteColumn", [](const TqvOption& o) { return o.PasteColumn; }, 1, 0},
        {"rdoPasteTitle", [](const TqvOption& o) { return int(o.PasteTitle); }, 1, 2},
        {"cmbOpenMode", [](const TqvOption& o) { return int(o.OpenMode); }, 2, 1},
        {"cmbEncoding", [](const TqvOption& o) { return o.Encoding; }, 4, 0},
        {"cmbSQLLeft", [](const TqvOption& o) { return o.ExcelLeft; }, 255, 27},
    };
    // Starts each flag at the opposite of its default. A control that ignored its field and kept
    // the default would fail.
    for (const auto& f : flags)
        Option.*f.field = !(TqvOption().*f.field);
    // These go in before the dialog is opened, since its controls are filled from the options
    // then.
    for (const auto& n : numbers)
        Option.*n.field = n.shown;
    // The control's name becomes part of the text, so two fields exchanged by mistake would show
    // each other's value.
    for (const auto& t : texts)
        Option.*t.field = u"/shown/"_s + QString::fromLatin1(t.control);
    // These values have to match the "shown" column above, for example tmNone as position 2 and
    // omData as 2.
    Option.TreeSort = 1;
    Option.DataShowMode = 2;
    Option.ExcelMode = 1;
    Option.ExcelTitle = tmNone;
    Option.PasteColumn = 1;
    Option.PasteTitle = tmComment;
    Option.OpenMode = omData;
    Option.Encoding = 4;
    Option.ExcelLeft = 255;
    // The option counts from 0 and the field from 1, so 4 has to appear as 5.
    Option.ExcelTop = 4;
    Option.DateFormat = u"dd.MM.yyyy"_s;
    Option.TimeFormat = u"HH:mm:ss.zzz"_s;
    // Uses a font that is certainly installed, whatever the machine has.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    Option.DataFontName = family;
    // The stored default names a Windows font this machine lacks; the Japanese monospaced
    // font installed with the program stands in for it.
    Option.GridFontName = u"ＭＳ ゴシック"_s;

    // Lives outside the handler, because the chosen name is compared after the dialog has gone.
    QString pickedDiagram;
    const bool accepted = run([&](TfrmOption& w) {
        for (const auto& f : flags) {
            SCOPED_TRACE(f.control);
            auto* b = namedChild<QAbstractButton>(w, QString::fromLatin1(f.control));
            // The option itself is still untouched while the dialog is open, so it can serve as
            // the expected value right up to OK.
            EXPECT_EQ(b->isChecked(), Option.*f.field);
            b->setChecked(!b->isChecked());
        }
        for (const auto& n : numbers) {
            SCOPED_TRACE(n.control);
            auto* e = namedChild<TqvNumEdit>(w, QString::fromLatin1(n.control));
            EXPECT_EQ(e->text(), QString::number(n.shown));
            // Entered only after the shown number was checked, or that check would see the new
            // one.
            e->setText(QString::number(n.typed));
        }
        for (const auto& t : texts) {
            SCOPED_TRACE(t.control);
            auto* e = namedChild<TqvStrEdit>(w, QString::fromLatin1(t.control));
            // Compares with the unique text set above and not with the default.
            EXPECT_EQ(e->text(), Option.*t.field);
            e->setText(t.typed);
        }
        for (const auto& c : choices) {
            SCOPED_TRACE(c.control);
            const QString name = QString::fromLatin1(c.control);
            // A null result means there is no list of that name, so it must be a radio group with
            // numbered buttons.
            if (auto* combo = w.findChild<TqvComboBox*>(name)) {
                EXPECT_EQ(combo->currentIndex(), c.shown);
                combo->setCurrentIndex(c.picked);
            } else {
                EXPECT_TRUE(namedChild<QAbstractButton>(w, name + u"_"_s + QString::number(c.shown))->isChecked());
                pick(w, name, c.picked);
            }
        }
        EXPECT_EQ(namedChild<TqvNumEdit>(w, u"txtSQLTop"_s)->text(), u"5"_s) << "the start row is shown 1-based";
        // Typed as 1, which has to be stored as 0.
        setNumber(w, u"txtSQLTop"_s, u"1"_s);
        // The last of the 256 column names, at the same position the option holds.
        EXPECT_EQ(namedChild<QComboBox>(w, u"cmbSQLLeft"_s)->itemText(255), u"IV"_s);
        EXPECT_EQ(namedChild<QComboBox>(w, u"cmbDateFormat"_s)->currentText(), u"dd.MM.yyyy"_s);
        namedChild<QComboBox>(w, u"cmbDateFormat"_s)->setCurrentText(u"yy/MM/dd"_s);
        auto* timeFormat = namedChild<QComboBox>(w, u"cmbTimeFormat"_s);
        // The time format is hidden from the user but still filled, so that OK can write the same
        // value back. It is compared again at the end.
        EXPECT_FALSE(timeFormat->isVisibleTo(&w));
        EXPECT_EQ(timeFormat->currentText(), u"HH:mm:ss.zzz"_s);

        auto* dataFonts = namedChild<QListWidget>(w, u"lstDataFontName"_s);
        // An unmatched font would leave no current item; the empty text then fails the comparison
        // without a crash.
        EXPECT_EQ(dataFonts->currentItem() ? dataFonts->currentItem()->text() : QString(), family);
        auto* gridFonts = namedChild<QListWidget>(w, u"lstGridFontName"_s);
        EXPECT_EQ(gridFonts->currentItem() ? gridFonts->currentItem()->text() : QString(), u"Noto Sans Mono CJK JP"_s)
            << "a font that is not installed shows as the font in its place";
        EXPECT_EQ(namedChild<QPlainTextEdit>(w, u"txtGridFontSample"_s)->font().family(), u"Noto Sans Mono CJK JP"_s);
        auto* diagramFonts = namedChild<QListWidget>(w, u"lstDiagramFontName"_s);
        // Picks a row through the list, so the sample has to follow the selection at once and not
        // only on OK.
        diagramFonts->setCurrentRow(diagramFonts->count() - 1);
        pickedDiagram = diagramFonts->currentItem()->text();
        EXPECT_EQ(namedChild<QPlainTextEdit>(w, u"txtDiagramFontSample"_s)->font().family(),
                  diagramFonts->currentItem()->text());
        EXPECT_EQ(namedChild<QPlainTextEdit>(w, u"txtDataFontSample"_s)->toPlainText(), u"ABCxzy\nあいう亜井宇"_s);
        w.btnOk()->click();
    });
    ASSERT_TRUE(accepted);

    for (const auto& f : flags) {
        SCOPED_TRACE(f.control);
        // Preset to the opposite of the default and flipped once in the dialog, each flag must now
        // be back at its default.
        EXPECT_EQ(Option.*f.field, TqvOption().*f.field);
    }
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.control);
        EXPECT_EQ(Option.*n.field, n.typed);
    }
    for (const auto& t : texts) {
        SCOPED_TRACE(t.control);
        // Compared with the "stored" column, as a folder may have gained its slash on the way.
        EXPECT_EQ(Option.*t.field, t.stored);
    }
    for (const auto& c : choices) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(c.get(Option), c.picked);
    }
    EXPECT_EQ(Option.ExcelTop, 0) << "start row 1";
    EXPECT_EQ(Option.DateFormat, u"yy/MM/dd"_s);
    EXPECT_EQ(dateFormat(), u"yy/MM/dd"_s) << "the data layer shows dates in the new format at once";
    EXPECT_EQ(Option.TimeFormat, u"HH:mm:ss.zzz"_s);
    EXPECT_EQ(Option.GridFontName, u"ＭＳ ゴシック"_s) << "kept unless another font was picked";
    EXPECT_EQ(Option.DataFontName, family);
    EXPECT_EQ(Option.DiagramFontName, pickedDiagram);

    QString shownTop;
    // Opens the dialog once more to see the way back from 0 to 1. It ends with Cancel, so the
    // returned false is not looked at.
    run([&shownTop](TfrmOption& w) {
        shownTop = namedChild<TqvNumEdit>(w, u"txtSQLTop"_s)->text();
        w.btnCancel()->click();
    });
    EXPECT_EQ(shownTop, u"1"_s);
}

TEST_F(OptionDialog, AFailedCheckStaysOnItsPageAndTheThresholdQuestionDecides)
{
    // The thresholds stored before differ from those typed later, which is what makes the dialog
    // ask.
    Option.IdxReorganize = 5;
    Option.IdxRebuild = 31;
    QStringList told;
    QString pageAfterEmptyLevel;
    QString focusAfterEmptyLevel;
    QString pageAfterNo;
    const bool accepted = run([&](TfrmOption& w) {
        // An empty field must be refused like a 0, as the level has to be at least 1.
        setNumber(w, u"txtCrossLevel"_s, QString());
        // Set up inside the running dialog, because the message box opens from the click on OK and
        // blocks that call until it is answered.
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told << box.message();
            box.button(IDOK)->click();
        });
        w.btnOk()->click();
        // Read after the box has closed: the dialog is still open and shows the page of the
        // refused field.
        pageAfterEmptyLevel = w.pagOption()->currentWidget()->objectName();
        focusAfterEmptyLevel = w.focusWidget() ? w.focusWidget()->objectName() : QString();

        // Repairs the first fault, since the checks stop at the first one and the question would
        // otherwise not be reached.
        setNumber(w, u"txtCrossLevel"_s, u"3"_s);
        setNumber(w, u"txtIdxReorganize"_s, u"3"_s);
        setNumber(w, u"txtIdxRebuild"_s, u"20"_s);
        // Moves away from the page on purpose. That tabOther is current after the next click then
        // shows that the check itself went there.
        w.pagOption()->setCurrentIndex(0);
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told << box.message();
            // Refuses the thresholds, which must leave both the dialog and the typed numbers as
            // they are, so the same OK can be tried again.
            box.button(IDNO)->click();
        });
        w.btnOk()->click();
        pageAfterNo = w.pagOption()->currentWidget()->objectName();
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told << box.message();
            box.button(IDYES)->click();
        });
        w.btnOk()->click();
    });
    ASSERT_TRUE(accepted);
    // As the box shows it: one line break per CR LF.
    const QString question = u"INDEXの断片化割合が5%未満の解消は推奨されません。\n入力した閾値は、[再編成：3%以上]、"
                             u"[再構築：20%以上]です。\n設定しますか？"_s;
    // The question appears twice, once for No and once for Yes, with the same numbers.
    EXPECT_EQ(told, (QStringList{u"クロスリファレンスの最大階層には1以上の整数を入力して下さい。"_s, question, question}));
    EXPECT_EQ(pageAfterEmptyLevel, u"tabOther"_s);
    EXPECT_EQ(focusAfterEmptyLevel, u"txtCrossLevel"_s);
    EXPECT_EQ(pageAfterNo, u"tabOther"_s) << "No keeps the dialog open on its page";
    EXPECT_EQ(Option.IdxReorganize, 3);
    EXPECT_EQ(Option.IdxRebuild, 20);

    // No box handler is set for this run. The stored values are 3 and 20 by now, so there is no
    // change to ask about.
    EXPECT_TRUE(run([](TfrmOption& w) { w.btnOk()->click(); })) << "stored thresholds are not asked again";
}

TEST_F(OptionDialog, TheTransactionChangesOnlyWhenAutoTranIsSwitched)
{
    // Must be on before the window opens, so that its connection begins a transaction by itself.
    Option.AutoTran = true;
    auto trace = std::make_shared<SessionTrace>();
    TfrmObject* list = QuietObject::open(*main, trace, u"srv"_s);
    Connection& connection = list->dmSQLServer()->Connection();
    ASSERT_TRUE(connection.inTransaction());

    // Forgets the steps of opening the window, so the lists below hold only what the dialog
    // caused.
    trace->steps.clear();
    ASSERT_TRUE(run([](TfrmOption& w) {
        // Unlike the test without connections, a connection window is open here and the dialog
        // refers to it.
        EXPECT_NE(w.OwnerForm(), nullptr);
        // An ordinary change, to show that OK as such does not touch the transaction.
        setNumber(w, u"txtDataFontSize"_s, u"12"_s);
        w.btnOk()->click();
    }));
    EXPECT_EQ(trace->steps.filter(u"commit"_s), QStringList()) << "pending work can still be rolled back";
    EXPECT_TRUE(connection.inTransaction());

    trace->steps.clear();
    ASSERT_TRUE(run([](TfrmOption& w) {
        namedChild<QCheckBox>(w, u"chkAutoTran"_s)->setChecked(false);
        w.btnOk()->click();
    }));
    // Compares the whole list: one commit and no new begin after it.
    EXPECT_EQ(trace->steps, QStringList{u"commit"_s});
    EXPECT_FALSE(connection.inTransaction());

    trace->steps.clear();
    ASSERT_TRUE(run([](TfrmOption& w) {
        namedChild<QCheckBox>(w, u"chkAutoTran"_s)->setChecked(true);
        w.btnOk()->click();
    }));
    // Nothing was open after the previous step, so switching on starts a transaction without a
    // commit.
    EXPECT_EQ(trace->steps, QStringList{u"begin"_s});
    EXPECT_TRUE(connection.inTransaction());

    // Makes the next commit fail, which happens when the option is switched off again.
    trace->failCommit = true;
    QString told;
    // The dialog still ends with OK although the commit failed; the user learns of it from the
    // box.
    ASSERT_TRUE(run([&told](TfrmOption& w) {
        namedChild<QCheckBox>(w, u"chkAutoTran"_s)->setChecked(false);
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told = box.message();
            box.button(IDOK)->click();
        });
        w.btnOk()->click();
    }));
    // Only the beginning is compared, as further text may follow it.
    EXPECT_TRUE(told.startsWith(u"トランザクションをコミットできませんでした。"_s)) << told.toStdString();
    // Lets later commits on this connection succeed again.
    trace->failCommit = false;
}

// With AutoTran on, a BEGIN TRAN typed in a SQL window nests inside the program's transaction:
// switching the option off would commit the user's insert with it, so the dialog asks first.
// "No" sends nothing (the server still holds both levels) and leaves the option on.
TEST_F(OptionDialog, SwitchingAutoTranOffAsksBeforeCommittingTheUsersOwnTransaction)
{
    Option.AutoTran = true;
    const QString userBatch = u"begin tran\ninsert into dbo.t values (1)"_s;
    QJsonObject fixture = readFixture(u"fobject-v13.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // Teaches the scripted server this batch. Its answer reports a transaction count of 2: the
    // program's level and the one the batch opened.
    statements.append(QJsonObject{{u"sql"_s, userBatch}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 2}});
    fixture.insert(u"statements"_s, statements);
    auto trace = std::make_shared<SessionTrace>();
    // Set before the window is opened, so it already holds for the connection's first transaction.
    trace->serverCount = true;
    TfrmObject* list = QuietObject::open(*main, trace, u"srv"_s, fixture);
    Connection& connection = list->dmSQLServer()->Connection();
    ASSERT_TRUE(connection.ownsTransaction());
    Query batch(&connection);
    // The batch is to be sent exactly as typed, with no parameters made from its text.
    batch.setParamCreation(false);
    batch.setSQL(userBatch);
    batch.execSQL();
    // One level belongs to the program and one to the user. The cases below start from this state.
    ASSERT_EQ(connection.serverTransaction().count, 2);

    // The order matters, since both cases use the same connection: No has to come first, because
    // it leaves the two levels standing for Yes to commit.
    const struct {
        const char* why;
        int answer;
        bool autoTranAfter;
        QStringList commits;
        int countAfter;
    } cases[] = {
        {"no: nothing committed, the option stays on", IDNO, true, {}, 2},
        {"yes: the user's level and the program's are committed", IDYES, false,
         {u"commit levels above 1"_s, u"commit"_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Emptied in each round, so the message checked after the loop can only come from the last
        // case.
        main->SetMessage(QString());
        trace->steps.clear();
        QStringList asked;
        // The dialog closes with OK for either answer. With No, just this one option keeps its old
        // value.
        ASSERT_TRUE(run([&](TfrmOption& w) {
            namedChild<QCheckBox>(w, u"chkAutoTran"_s)->setChecked(false);
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                asked << box.message();
                box.button(c.answer)->click();
            });
            w.btnOk()->click();
        }));
        ASSERT_EQ(asked.size(), 1);
        // The count of 2 less the program's own level gives the one nested level named in the
        // question.
        EXPECT_TRUE(asked[0].contains(u"ネスト 1 段"_s)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(u"設定も元のまま"_s)) << asked[0].toStdString();
        EXPECT_EQ(Option.AutoTran, c.autoTranAfter);
        // Yes takes two steps: the user's levels are committed down to 1, then the program's own.
        // After No the list must be empty.
        EXPECT_EQ(trace->steps.filter(u"commit"_s), c.commits);
        EXPECT_EQ(connection.serverTransaction().count, c.countAfter);
    }
    // Only the Yes round ended a transaction, and the status line has to name the connection it
    // happened on.
    EXPECT_EQ(main->MessageText(), TransactionEndedText(list->GetConnectInfo(QString(), QString(), true), true));
}

TEST_F(OptionDialog, TreeOrderFindPanelAndRowSelectionReachEveryObjectList)
{
    // Both start opposite to what is picked in the dialog, so the windows have something visible
    // to change.
    Option.Find = true;
    Option.RowSelect = false;
    auto trace = std::make_shared<SessionTrace>();
    // Two windows, as the new settings have to reach them all and not only the active one. Their
    // common trace records the steps of both.
    QList<TfrmObject*> lists{QuietObject::open(*main, trace, u"srv"_s), QuietObject::open(*main, trace, u"srv2"_s)};
    // Fixes the starting point: below the server comes a database, so finding TABLE there later
    // proves a rebuild.
    for (TfrmObject* list : lists)
        ASSERT_EQ(list->lstTree()->topLevelItem(0)->child(0)->text(0), u"Archive"_s);

    ASSERT_TRUE(run([](TfrmOption& w) {
        pick(w, u"rdoSort"_s, 1);
        namedChild<QCheckBox>(w, u"chkFind"_s)->setChecked(false);
        namedChild<QCheckBox>(w, u"chkRowSelect"_s)->setChecked(true);
        w.btnOk()->click();
    }));
    for (TfrmObject* list : lists) {
        SCOPED_TRACE(list->GetConnectInfo(QString(), QString(), true).toStdString());
        EXPECT_TRUE(list->btnTree2()->isChecked());
        EXPECT_EQ(list->lstTree()->topLevelItem(0)->child(0)->text(0), u"TABLE"_s) << "rebuilt by object type";
        EXPECT_FALSE(list->pnlFind()->isVisibleTo(list));
        EXPECT_EQ(list->lstObject()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // Cleared because the rebuild above left steps behind. A second OK with nothing changed must
    // then add none from either window.
    trace->steps.clear();
    ASSERT_TRUE(run([](TfrmOption& w) { w.btnOk()->click(); }));
    EXPECT_EQ(trace->steps, QStringList()) << "an unchanged order rebuilds nothing";
}

TEST_F(OptionDialog, TheKeyPageTakesF1AndTabWhileTheHelpButtonOpensTheTopic)
{
    // The topic files have to exist, so that a wrong F1 would really open something and be
    // recorded.
    QDir(home.path()).mkpath(u"help"_s);
    for (const char16_t* topic : {u"index.html", u"50100.html"}) {
        QFile f(home.path() + u"/help/"_s + QString::fromUtf16(topic));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    // Shared with the opener, which notes each topic there and leaves the test its own handle to
    // read them.
    auto topics = std::make_shared<QStringList>();
    main->hlpMain()->SetHelpFolder(home.path() + u"/help/"_s);
    main->hlpMain()->SetOpener(std::make_unique<RecordingOpener>(topics));
    ASSERT_TRUE(run([&](TfrmOption& w) {
        TqvTreeView* tree = w.fraShortCut()->lstShortCut();
        // While another page is shown the tree must not be able to take keys meant for that page.
        EXPECT_FALSE(tree->isEnabled()) << "only on its own page";
        EXPECT_EQ(w.btnOk()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        w.pagOption()->setCurrentWidget(namedChild<QWidget>(w, u"tabKey"_s));
        EXPECT_TRUE(tree->isEnabled());
        // Tab is a key to assign on this page, so it must not lead to the buttons. The line above
        // shows that they are tab stops on the first page.
        EXPECT_EQ(w.btnOk()->focusPolicy(), Qt::NoFocus) << "the buttons are no tab stops on the key page";
        EXPECT_EQ(tree->topLevelItem(0)->text(0), u"ファイルメニュー"_s);
        EXPECT_EQ(tree->topLevelItemCount(), 6);

        // Focus is given only within the active window, which a test cannot take for granted.
        QApplication::setActiveWindow(&w);
        tree->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), tree);
        w.fraShortCut()->SelectAction(u"actEditCopy"_s);
        // Sent as a real press and release, because the press is where F1 could open the help
        // before the page sees it.
        QTest::keyPress(tree, Qt::Key_F1);
        QTest::keyRelease(tree, Qt::Key_F1);
        EXPECT_EQ(w.fraShortCut()->ShortCutText(u"actEditCopy"_s), u"F1"_s);
        w.fraShortCut()->SelectAction(u"actEditPaste"_s);
        // The same for Tab, whose press would normally move the focus to the next control.
        QTest::keyPress(tree, Qt::Key_Tab);
        QTest::keyRelease(tree, Qt::Key_Tab);
        EXPECT_EQ(w.fraShortCut()->ShortCutText(u"actEditPaste"_s), u"Tab"_s);
        EXPECT_EQ(QApplication::focusWidget(), tree) << "Tab stays in the tree";
        EXPECT_TRUE(topics->isEmpty()) << "F1 is a key to assign here, not help";

        // Help is asked for from the first page, and the list below must hold just that one topic,
        // so the F1 above left no trace.
        w.pagOption()->setCurrentIndex(0);
        w.btnHelp()->click();
        EXPECT_EQ(*topics, QStringList{u"50100.html"_s});
        w.btnOk()->click();
    }));
    // Only OK carries the keys over to the main window's actions.
    EXPECT_EQ(main->Action(u"actEditCopy"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main->Action(u"actEditPaste"_s)->shortcut(), QKeySequence(Qt::Key_Tab));
}

TEST_F(OptionDialog, EveryObjectListRowOnTheKeyPageIsAKeyTheListTakes)
{
    QStringList listed;
    // Just collects the names and leaves with Cancel, which is why false is expected.
    EXPECT_FALSE(run([&](TfrmOption& w) {
        listed = w.fraShortCut()->ActionNames();
        w.btnCancel()->click();
    }));
    QStringList copied;
    // The holder is the action whose key is handed on to the object lists.
    for (const ShortcutCopy& c : ObjectListShortcutCopies())
        copied << c.holder;
    for (const QString& name : listed) {
        const QAction* action = main->Action(name);
        // A listed name without an action would be a row that can never store its key; the test
        // stops before using the null pointer.
        ASSERT_TRUE(action) << name.toStdString();
        // Rows of other categories are passed over, as their keys are not handed to the object
        // lists.
        if (action->property("category").toString() == QString::fromUtf16(kObjectListCategory)) {
            EXPECT_TRUE(copied.contains(name)) << name.toStdString() << ": a row whose key no object list takes";
        }
    }
    // Names a few rows that must be present, since the loop above would also pass if they were
    // left out of the page.
    for (const QString& name : {u"actConstEnable"_s, u"actConstDisable"_s, u"actAddWorkSpace"_s, u"actEditDelete"_s})
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
}

TEST_F(OptionDialog, AnEmptiedFontSizeTakesTheSampleSizeBack)
{
    // Different from 10, the size the sample falls back to, so the two cannot be confused below.
    Option.DataFontSize = 15;
    int sampleAfterFraction = 0;
    QString refilled;
    run([&](TfrmOption& w) {
        auto* size = namedChild<TqvNumEdit>(w, u"txtDataFontSize"_s);
        auto* sample = namedChild<QPlainTextEdit>(w, u"txtDataFontSample"_s);
        EXPECT_EQ(sample->font().pointSize(), 15);
        // The signal is sent by hand because setting the text does not emit it. 1.5 is no integer,
        // so the sample drops from 15 to 10.
        size->setText(u"1.5"_s);
        emit size->editingFinished();
        sampleAfterFraction = sample->font().pointSize();
        size->clear();
        emit size->editingFinished();
        // The emptied field is refilled with 10 and not with the stored 15, since it follows the
        // sample and not the option.
        refilled = size->text();
        w.btnCancel()->click();
    });
    EXPECT_EQ(sampleAfterFraction, 10) << "a size that is no integer";
    EXPECT_EQ(refilled, u"10"_s) << "the sample's size comes back";
}

} // namespace foption_test
