/*
 * Decides whether the generator's input is fit to run and stops at the first failure, which
 * carries a message and a focus target. DataGenInputCheck tests the settings of the chosen mode
 * first, then walks the list rows and hands each column that has a setting to checkColumn, whose
 * failure it returns unchanged. No state is kept between calls; the server is reached only through
 * the caller's probe, for fixed values.
 */
#include "datatools/fdatagen_check_model.h"

#include "core/qvsub_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

DataGenCheckFailure atRow(const QString& message, int row)
{
    return {message, DataGenFocus::List, row, true};
}

// The settings checks of one column, in the order the run makes them; nullopt when it passes.
std::optional<DataGenCheckFailure> checkColumn(const TColParams& c, int row, const DataGenFixedValueProbe& probe)
{
    switch (c.SetType) {
    case stSeqNum:
    case stRandNum:
        // Without a positive length the size checks are skipped, while the step and prefix checks
        // below still apply.
        if (c.Length > 0) {
            if (c.DataType == u"VARCHAR"_s || c.DataType == u"NVARCHAR"_s) {
                // Character columns are measured by the text of the number: 12345 takes 5
                // characters and fails a length of 4.
                if (QString::number(c.NumFrom, 'g', 15).size() > c.Length)
                    return atRow(u"開始値の値が大きすぎます。"_s, row);
            } else {
                // single precision, as the limit was always computed
                const float limit = std::pow(10.0F, float(c.Length - c.Scale));
                // With a length of 5 and a scale of 2 the limit is 10^3 = 1000, so a start value
                // of 1500 is refused.
                if (c.NumFrom > limit)
                    return atRow(u"開始値の値が大きすぎます。"_s, row);
                if (c.SetType == stRandNum && c.NumTo > limit)
                    return atRow(u"終了値の値が大きすぎます。"_s, row);
            }
        }
        if (c.SetType == stSeqNum && c.Marume == 0)
            return atRow(u"増分値が指定されていません。"_s, row);
        if (c.FlgPrefix && c.StrPrefix.isEmpty())
            return atRow(u"接頭句が指定されていません。"_s, row);
        break;
    case stRandStr: {
        if (c.StrType < 0)
            return atRow(u"設定内容が指定されていません。"_s, row);
        bool ok = false;
        const int digits = c.StrDigit.toInt(&ok);
        // Text that is no integer leaves ok false and passes here. A length of 20 for a column of
        // 10 fails, unless the column is a CLOB, TEXT or NTEXT.
        if (ok && digits > c.Length && !c.IsClob && c.DataType != u"TEXT"_s && c.DataType != u"NTEXT"_s)
            return DataGenCheckFailure{u"指定した長さが列の長さを超えています。"_s, DataGenFocus::StrDigit, row, false};
        break;
    }
    case stRandDate:
        // An invalid date counts as an open end and is not compared; equal dates pass.
        if (c.DateFrom.isValid() && c.DateTo.isValid() && c.DateFrom > c.DateTo)
            return atRow(u"From ＞ To の指定はできません。"_s, row);
        break;
    case stIn:
        if (c.Variable.isEmpty())
            return atRow(u"選択値が指定されていません。"_s, row);
        break;
    case stVar:
        if (c.Variable.isEmpty())
            return atRow(u"固定値が指定されていません。"_s, row);
        // An empty probe skips this test. The lines are joined with CR LF, so one expression may
        // span several of them.
        if (probe && !probe(u"SELECT "_s + c.Variable.join(u"\r\n"_s)))
            return atRow(u"固定値として設定された値が無効です。"_s, row);
        break;
    case stTemplate:
        // One of the two names is enough.
        if (c.TemplateName1.isEmpty() && c.TemplateName2.isEmpty())
            return atRow(u"テンプレートファイルが指定されていません。"_s, row);
        break;
    case stLink:
        if (c.LinkTable.isEmpty())
            return atRow(u"リンクテーブルが指定されていません。"_s, row);
        if (c.LinkColumn.isEmpty())
            return atRow(u"リンクテーブル列が指定されていません。"_s, row);
        break;
    case stMaster:
        if (c.LinkColumn.isEmpty())
            return atRow(u"マスターテーブル列が指定されていません。"_s, row);
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace

std::optional<DataGenCheckFailure> DataGenInputCheck(const DataGenCheckInput& input, const QList<TColParams>& columns,
                                                     const QList<DataGenListRow>& rows,
                                                     const DataGenFixedValueProbe& probe)
{
    const QString noCount = u"作成件数を入力して下さい。"_s;
    if (input.mode == 0 && input.count < 1)
        return DataGenCheckFailure{noCount, DataGenFocus::Count};
    if (input.mode == 1) {
        const QString noParent = u"親テーブルを指定して下さい。"_s;
        if (input.masterDatabase.trimmed().isEmpty())
            return DataGenCheckFailure{noParent, DataGenFocus::MasterDatabase};
        if (input.masterSchema.trimmed().isEmpty())
            return DataGenCheckFailure{noParent, DataGenFocus::MasterSchema};
        if (input.masterTable.trimmed().isEmpty())
            return DataGenCheckFailure{noParent, DataGenFocus::MasterTable};
        // The row count is greyed in this mode: the message names the range the user fills
        // in, by its label. The lower count may exceed the upper one: the upper bounds the series.
        const QString noRange = u"親テーブル１件あたりの子テーブルの件数を入力して下さい。"_s;
        if (input.countFrom < 1)
            return DataGenCheckFailure{noRange, DataGenFocus::CountFrom};
        if (input.countTo < 1)
            return DataGenCheckFailure{noRange, DataGenFocus::CountTo};
    }
    if (input.mode == 2 && input.primary.isEmpty())
        return DataGenCheckFailure{u"主キーのないテーブルのUPDATEは行えません。"_s, DataGenFocus::None};
    int withSetting = 0;
    for (int row = 0; row < rows.size(); ++row) {
        // An update's key columns are neither checked nor counted, so settings on key columns
        // alone still end in the failure after the loop.
        if (input.mode == 2 && input.primary.contains(rows[row].caption))
            continue;
        // entry is the index into columns, while failures carry row, the position in the list,
        // because that is what the window selects.
        const TColParams& c = columns.at(rows[row].entry);
        if (c.SetType == stNone || c.SetType == stIdentity)
            continue;
        if (auto failure = checkColumn(c, row, probe))
            return failure;
        ++withSetting;
    }
    if (withSetting == 0)
        return DataGenCheckFailure{u"いずれかの項目に設定値を指定して下さい。"_s, DataGenFocus::List};
    return std::nullopt;
}
