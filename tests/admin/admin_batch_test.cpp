// How the administration lists' batch commands end on the shared multi-pass driver: the
// database list's skip rule (several selected) and the file list's (Option.DelErr).
#include "admin/admin_batch.h"
#include "platform/db/dberror.h"
#include "support/msgboxrecorder.h"

#include <gtest/gtest.h>

#include <set>

namespace admin_batch_test {

using namespace Qt::StringLiterals;

namespace {

VectorSelection threeItems()
{
    return VectorSelection({{u"DB1"_s}, {u"DB2"_s}, {u"DB3"_s}});
}

DbError serverError(const QString& text)
{
    return DbError(DbError::Info{3702, u"42000"_s, text, 1, true});
}

// Fails the items named in failing with the server's text; removes the others.
LoopStep deleting(VectorSelection& list, std::set<QString> failing, QStringList* tried = nullptr)
{
    // The name is noted before the throw, so tried holds failed attempts too; StepResult::Remove
    // makes the loop take the item out of the list. Both list and tried are captured by address
    // and have to outlive the returned step.
    return [&list, failing = std::move(failing), tried](int row) {
        const QString name = list.caption(row);
        if (tried)
            *tried << name;
        if (failing.contains(name))
            throw serverError(name + u" は現在使用中のため削除できません。"_s);
        return StepResult::Remove;
    };
}

} // namespace

TEST(AdminBatch, EverythingFailingWithTheSkipRuleNamesEachItemAndNoCompletion)
{
    VectorSelection list = threeItems();
    QStringList tried;
    const BatchResult result = runBatch(list, AdminBatchRules(true), {}, {},
                                        deleting(list, {u"DB1"_s, u"DB2"_s, u"DB3"_s}, &tried));
    EXPECT_EQ(tried, (QStringList{u"DB1"_s, u"DB2"_s, u"DB3"_s})) << "a pass that removed nothing ends the loop";
    // Set up after the batch, so it records only the boxes that ReportBatchResult() shows.
    MsgBoxRecorder boxes;
    EXPECT_FALSE(ReportBatchResult(result));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], u"次の項目を処理できませんでした。\n"
                                u"DB1: DB1 は現在使用中のため削除できません。\n"
                                u"DB2: DB2 は現在使用中のため削除できません。\n"
                                u"DB3: DB3 は現在使用中のため削除できません。"_s);
}

TEST(AdminBatch, ASkippedItemLeftAloneFailsWithItsOwnError)
{
    VectorSelection list = threeItems();
    QStringList tried;
    // Pass one removes DB1 and DB3 and skips DB2; as it removed something, a second pass tries DB2
    // again. That pass removes nothing, so the loop ends, and the single remaining error is shown
    // without the heading and item prefix of the list form.
    const BatchResult result = runBatch(list, AdminBatchRules(true), {}, {}, deleting(list, {u"DB2"_s}, &tried));
    EXPECT_EQ(tried, (QStringList{u"DB1"_s, u"DB2"_s, u"DB3"_s, u"DB2"_s})) << "a second pass for what was skipped";
    EXPECT_EQ(list.selectedCaptions(), QStringList{u"DB2"_s});
    MsgBoxRecorder boxes;
    EXPECT_FALSE(ReportBatchResult(result));
    EXPECT_EQ(boxes.texts(), QStringList{u"DB2 は現在使用中のため削除できません。"_s});
}

TEST(AdminBatch, WithoutTheRuleTheFirstFailureStopsWithItsError)
{
    VectorSelection list = threeItems();
    QStringList tried;
    // DB2 and DB3 are not tried after the throw, and the box holds the error's text alone.
    const BatchResult result = runBatch(list, AdminBatchRules(false), {}, {}, deleting(list, {u"DB1"_s}, &tried));
    EXPECT_EQ(tried, QStringList{u"DB1"_s});
    MsgBoxRecorder boxes;
    EXPECT_FALSE(ReportBatchResult(result));
    EXPECT_EQ(boxes.texts(), QStringList{u"DB1 は現在使用中のため削除できません。"_s});
}

TEST(AdminBatch, AllHandledAllowsTheCompletionMessage)
{
    VectorSelection list = threeItems();
    // No item fails, so a true result together with no box tells the caller that it may show its
    // completion message.
    const BatchResult result = runBatch(list, AdminBatchRules(false), {}, {}, deleting(list, {}));
    MsgBoxRecorder boxes;
    EXPECT_TRUE(ReportBatchResult(result));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(list.items().empty());
}

TEST(AdminBatch, EscEndsWithoutAWord)
{
    VectorSelection list = threeItems();
    int polls = 0;
    // The poll answers false the first time and true the second: DB1 is removed, then the loop
    // stops with DB2 and DB3 still selected. Stopping is no error, so no box appears, yet the
    // result is false and holds back a completion message.
    const BatchResult result = runBatch(list, AdminBatchRules(true), [&] { return ++polls > 1; }, {}, deleting(list, {}));
    MsgBoxRecorder boxes;
    EXPECT_FALSE(ReportBatchResult(result));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(list.selectedCaptions(), (QStringList{u"DB2"_s, u"DB3"_s}));
}

} // namespace admin_batch_test
