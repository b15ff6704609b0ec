// The options dialog's rules without its window: the OK checks, stored folders, the fixed
// lists and what switching the auto-transaction option does to a connection.
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/foption_model.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QJsonObject>

namespace foption_model_test {

using namespace Qt::StringLiterals;

namespace {
// Tests the option rules as plain functions, without building the dialog. FirstOptionCheckStop
// gets the typed values and the stored options and returns the first objection or nothing;
// accepted() supplies an input that passes, and each case spoils it in one place. The folder and
// list tests compare texts directly. The auto-transaction tests run ApplyAutoTranChange on a
// tracing connection and read the order of begin and commit from the shared trace.
TOptionCheckInput accepted()
{
    TOptionCheckInput in;
    in.dataFontSize = in.diagramFontSize = in.gridFontSize = 10;
    in.defTopRecord = 1000;
    in.sqlTop = 1;
    in.matrixRow = 60;
    in.matrixCol = 30;
    in.crossLevel = 3;
    // 5 and 31 are also what a fresh TqvOption holds, so this input neither breaks a limit nor
    // raises the question about low thresholds.
    in.idxReorganize = 5;
    in.idxRebuild = 31;
    // The thresholds travel as typed text too, which the question quotes back to the user.
    in.idxReorganizeText = u"5"_s;
    in.idxRebuildText = u"31"_s;
    return in;
}
} // namespace

TEST(OptionChecks, EachStopsOnItsPageWithItsMessageAndField)
{
    // The cases sit just outside the limits: 65536 for a row, 256 for a column, 101 for a
    // percentage, 0 for a least value of 1. Equal thresholds fail as well, since rebuilding must
    // start above reorganising. Each lambda captures nothing and so fits a plain function pointer.
    const struct {
        const char* why;
        void (*spoil)(TOptionCheckInput&);
        QString page;
        QString message;
        QString focus;
    } cases[] = {
        {"data font size empty", [](TOptionCheckInput& i) { i.dataFontSize = 0; }, u"tabQuery"_s,
         u"サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtDataFontSize"_s},
        {"diagram font size 0", [](TOptionCheckInput& i) { i.diagramFontSize = 0; }, u"tabSQL"_s,
         u"ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtDiagramFontSize"_s},
        {"grid font size 0", [](TOptionCheckInput& i) { i.gridFontSize = 0; }, u"tabSQL"_s,
         u"グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"_s, u"txtGridFontSize"_s},
        {"no default record count", [](TOptionCheckInput& i) { i.defTopRecord = 0; }, u"tabQuery"_s,
         u"件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"_s, u"txtDefTopRecord"_s},
        {"start row 0", [](TOptionCheckInput& i) { i.sqlTop = 0; }, u"tabOutput"_s,
         u"開始行は1から65535までの整数で入力して下さい。"_s, u"txtSQLTop"_s},
        {"start row 65536", [](TOptionCheckInput& i) { i.sqlTop = 65536; }, u"tabOutput"_s,
         u"開始行は1から65535までの整数で入力して下さい。"_s, u"txtSQLTop"_s},
        {"matrix rows 65536", [](TOptionCheckInput& i) { i.matrixRow = 65536; }, u"tabOutput"_s,
         u"頁行数は1から65535までの整数で入力して下さい。"_s, u"txtMatrixRow"_s},
        {"matrix columns 256", [](TOptionCheckInput& i) { i.matrixCol = 256; }, u"tabOutput"_s,
         u"桁数は1から255までの整数で入力して下さい。"_s, u"txtMatrixCol"_s},
        {"cross-reference level 0", [](TOptionCheckInput& i) { i.crossLevel = 0; }, u"tabOther"_s,
         u"クロスリファレンスの最大階層には1以上の整数を入力して下さい。"_s, u"txtCrossLevel"_s},
        {"rebuild threshold 101", [](TOptionCheckInput& i) { i.idxRebuild = 101; }, u"tabOther"_s,
         u"INDEXの断片化解消の閾値は1以上、100以下の整数を入力して下さい。"_s, u"txtIdxReorganize"_s},
        {"thresholds 30 and 30", [](TOptionCheckInput& i) { i.idxReorganize = i.idxRebuild = 30; }, u"tabOther"_s,
         u"INDEXの断片化解消の閾値は、\r\n再編成の閾値よりも再構築の閾値を高く設定して下さい。"_s, u"txtIdxRebuild"_s},
    };
    const TqvOption stored;
    // The unspoiled input must pass first, or a case below could succeed because of some other
    // fault.
    EXPECT_FALSE(FirstOptionCheckStop(accepted(), stored).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy in each round keeps the faults from adding up.
        TOptionCheckInput in = accepted();
        c.spoil(in);
        const std::optional<TOptionCheckStop> stop = FirstOptionCheckStop(in, stored);
        // Must stop the test here, because the lines below read through the optional.
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->page, c.page);
        EXPECT_EQ(stop->message, c.message);
        EXPECT_EQ(stop->focus, c.focus);
        // These stops only tell the user what is wrong; a question could be answered with Yes.
        EXPECT_FALSE(stop->question);
    }
    // Two faults on different pages: the font size is examined before the cross-reference level,
    // so only its field is named.
    TOptionCheckInput both = accepted();
    both.dataFontSize = 0;
    both.crossLevel = 0;
    EXPECT_EQ(FirstOptionCheckStop(both, stored)->focus, u"txtDataFontSize"_s) << "the first check in order wins";
}

TEST(OptionChecks, LowThresholdsAreAskedOnlyWhenTheyChanged)
{
    // 3 and 20 are within 1 to 100 and in the right order, so the hard checks pass. What remains
    // is that 3 lies below the advised 5 percent.
    TOptionCheckInput in = accepted();
    in.idxReorganize = 3;
    in.idxRebuild = 20;
    in.idxReorganizeText = u"3"_s;
    in.idxRebuildText = u"20"_s;
    TqvOption stored;   // 5 and 31
    const std::optional<TOptionCheckStop> ask = FirstOptionCheckStop(in, stored);
    ASSERT_TRUE(ask.has_value());
    EXPECT_TRUE(ask->question);
    EXPECT_EQ(ask->page, u"tabOther"_s);
    EXPECT_EQ(ask->message, u"INDEXの断片化割合が5%未満の解消は推奨されません。\r\n入力した閾値は、[再編成：3%以上]、"
                            u"[再構築：20%以上]です。\r\n設定しますか？"_s);
    // The same input against options that already hold it: the question depends on a change, not
    // on the low values alone.
    stored.IdxReorganize = 3;
    stored.IdxRebuild = 20;
    EXPECT_FALSE(FirstOptionCheckStop(in, stored).has_value()) << "kept as stored: no question again";
}

TEST(OptionFolders, EndWithASlashAndAnEmptyFieldTakesTheDefault)
{
    // Blanks around the path are cut, one slash is added only where it is missing, and a field of
    // nothing but blanks counts as empty.
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {u"/home/u/out"_s, u"/home/u/out/"_s},
        {u"  /home/u/out  "_s, u"/home/u/out/"_s},
        {u"/home/u/out/"_s, u"/home/u/out/"_s},
        {u""_s, u"/home/u/.local/share/QVL3/"_s},
        {u"   "_s, u"/home/u/.local/share/QVL3/"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(OptionFolderText(c.typed, u"/home/u/.local/share/QVL3/"_s), c.stored);
    }
}

TEST(OptionLists, SpreadsheetColumnsAndFileFilters)
{
    const QStringList columns = SpreadsheetColumnNames();
    ASSERT_EQ(columns.size(), 256);
    // Index 24 is Y, 25 is Z, and 26 starts the two-letter names with AA. The last one, index 255,
    // is IV: 9 x 26 + 22 = 256.
    EXPECT_EQ(columns.mid(24, 4), (QStringList{u"Y"_s, u"Z"_s, u"AA"_s, u"AB"_s}));
    EXPECT_EQ(columns.last(), u"IV"_s);
    // The input joins caption and pattern pairs with bars; Qt wants them separated by two
    // semicolons. Under Qt a pattern of *.* would miss names without a dot, so it turns into a
    // single star.
    EXPECT_EQ(FileDialogFilter(u"Excelファイル(*.xlsx)|*.xlsx|すべてのファイル(*.*)|*.*"_s),
              u"Excelファイル(*.xlsx);;すべてのファイル(*.*) (*)"_s)
        << "every file, extension or not";
}

TEST(OptionAutoTran, ActsOnlyWhenTheOptionChanged)
{
    // The outcome depends on three things: whether a transaction is open, and the option before
    // and after. An open one is committed before a new one starts, so work begun earlier does not
    // slip into it.
    const struct {
        const char* why;
        bool openBefore;
        bool before;
        bool after;
        QStringList steps;
        bool openAfter;
        bool committed;   // the caller says so
    } cases[] = {
        {"unchanged on: the open work stays open", true, true, true, {}, true, false},
        {"unchanged off", false, false, false, {}, false, false},
        {"switched off: the open transaction is committed", true, true, false, {u"commit"_s}, false, true},
        {"switched off without one", false, true, false, {}, false, false},
        {"switched on: one starts", false, false, true, {u"begin"_s}, true, false},
        {"switched on over an open one: commit, then start", true, false, true, {u"commit"_s, u"begin"_s}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto trace = std::make_shared<SessionTrace>();
        TracingConnection db(QJsonObject{{u"database"_s, u"master"_s}}, trace);
        db.open();
        if (c.openBefore)
            db.startTransaction();
        // Drops the steps of the preparation, as a transaction started above would otherwise
        // appear in front of the expected ones.
        trace->steps.clear();
        // Committed is reported only when a commit really ran, so switching off without an open
        // transaction gives another result.
        EXPECT_EQ(ApplyAutoTranChange(db, c.before, c.after) == AutoTranApplied::Committed, c.committed);
        EXPECT_EQ(trace->steps, c.steps);
        EXPECT_EQ(db.inTransaction(), c.openAfter);
    }
}

TEST(OptionAutoTran, ACommitThatFailsReachesTheCaller)
{
    auto trace = std::make_shared<SessionTrace>();
    TracingConnection db(QJsonObject{{u"database"_s, u"master"_s}}, trace);
    db.startTransaction();
    // Set after the transaction has started, so only the commit inside the call under test fails.
    // The error has to come through instead of being turned into a result.
    trace->failCommit = true;
    EXPECT_THROW((void)ApplyAutoTranChange(db, true, false), DbError);
}

} // namespace foption_model_test
