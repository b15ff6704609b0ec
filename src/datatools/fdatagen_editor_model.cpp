/*
 * Turns a column's type, nullability and key membership into the set types it may take, then turns
 * the chosen caption into a panel page with its enable flags. Captions link the two steps: the
 * offer hands them out, and the panel state maps them back to a set type by their position in
 * SetTypeCaptions(). The other functions work on a stored entry, either rendering it as a summary
 * text or resetting it. Apart from constant caption lists no state is kept here.
 */
#include "datatools/fdatagen_editor_model.h"

#include "core/qvsub_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

bool isCharacterType(const QString& type)
{
    static const QStringList types{u"CHAR"_s, u"NCHAR"_s, u"VARCHAR"_s, u"NVARCHAR"_s, u"TEXT"_s, u"NTEXT"_s};
    return types.contains(type);
}

bool isKey(const TColParams& column, const DataGenKeys& keys)
{
    return keys.FPrimary.contains(column.ColumnName) || keys.FUnique.contains(column.ColumnName);
}

// With all set, each c at the end goes ("1,2,," gives "1,2"); otherwise at most one does ("a,,"
// gives "a,").
QString withoutTrailing(QString text, QChar c, bool all)
{
    while (text.endsWith(c)) {
        text.chop(1);
        if (!all)
            break;
    }
    return text;
}

} // namespace

const QStringList& DataGenStrTypeCaptions()
{
    // The position is the stored StrType: DataGenSummary looks the caption up by it, and
    // DataGenDigitVisible counts on the first four.
    static const QStringList captions{u"英字のみ"_s, u"数字のみ"_s, u"英数字"_s,         u"全角文字"_s,
                                      u"URL"_s,      u"メールアドレス"_s, u"電話番号"_s, u"郵便番号"_s};
    return captions;
}

const QStringList& DataGenDateTypeCaptions()
{
    static const QStringList captions{u"日時 ( 時刻はランダムにセット )"_s, u"日付のみ ( 時刻は 0 時固定 )"_s};
    return captions;
}

DataGenOffer DataGenOfferedSetTypes(const TColParams& column, const DataGenKeys& keys, bool parentMode)
{
    // Identity is tested first, so an identity column gets its own caption whatever its type.
    if (column.IsIdentity)
        return {{SetTypeCaption(stIdentity)}, true};
    if (IsUnsettableType(column.DataType))
        return {{SetTypeCaption(stInvalid)}, false};
    const QString& type = column.DataType;
    const bool date = IsDataGenDateType(type);
    const bool time = type == u"TIME"_s;
    const bool numeric = IsDataGenNumericType(type);
    QStringList offer;
    if (!column.NotNull)
        offer << SetTypeCaption(stNone);
    if (date)
        offer << SetTypeCaption(stSeqDate);
    else if (!time)
        offer << SetTypeCaption(stSeqNum);
    offer << SetTypeCaption(stVar);
    // Random, list and template values can repeat, so a key column is not offered them. An INT NOT
    // NULL key column outside parent mode gets stSeqNum, stVar and stLink.
    if (!isKey(column, keys)) {
        if (numeric)
            offer << SetTypeCaption(stRandNum);
        if (!numeric && !date && !time && !type.startsWith(u"TIMESTAMP"_s))
            offer << SetTypeCaption(stRandStr);
        if (date || time)
            offer << SetTypeCaption(stRandDate);
        offer << SetTypeCaption(stIn) << SetTypeCaption(stTemplate);
    }
    offer << SetTypeCaption(stLink);
    if (parentMode)
        offer << SetTypeCaption(stMaster);
    return {offer, true};
}

TSetType DataGenSetTypeOfCaption(const QString& caption)
{
    // The index is cast straight to the enum, so SetTypeCaptions() and TSetType must keep the same
    // order.
    const qsizetype i = caption.isEmpty() ? -1 : SetTypeCaptions().indexOf(caption);
    return i < 0 ? stNone : TSetType(i);
}

bool DataGenZerosAllowed(const TColParams& column)
{
    return !IsDataGenNumericType(column.DataType) && !column.IsClob;
}

bool DataGenDigitVisible(int strType)
{
    return strType >= 0 && strType <= 3;
}

DataGenPanelState DataGenPanelFor(const QString& caption, const TColParams& column, const DataGenKeys& keys)
{
    DataGenPanelState s;
    const TSetType type = DataGenSetTypeOfCaption(caption);
    switch (caption.isEmpty() ? stNone : type) {
    case stNone:
    case stInvalid:
        s.nullEnabled = false;
        s.nullCleared = true;
        break;
    case stIdentity: s.nullEnabled = false; break;
    case stSeqNum:
        s.page = DataGenPage::Number;
        // A sequence has a start and a step but no end. The third number box holds that step here
        // and the rounding unit for random numbers.
        s.numToEnabled = false;
        s.thirdLabel = u"増分値"_s;
        s.prefixVisible = isCharacterType(column.DataType);
        break;
    case stRandNum:
        s.page = DataGenPage::Number;
        s.thirdLabel = u"丸め単位"_s;
        break;
    case stRandStr: s.page = DataGenPage::Str; break;
    case stSeqDate:
        s.page = DataGenPage::Date;
        s.dateToVisible = false;
        break;
    case stRandDate: s.page = DataGenPage::Date; break;
    case stIn: s.page = DataGenPage::In; break;
    case stVar: s.page = DataGenPage::Variable; break;
    case stTemplate: s.page = DataGenPage::Template; break;
    case stMaster: s.page = DataGenPage::MasterColumn; break;
    case stLink: s.page = DataGenPage::LinkColumn; break;
    }
    // From here the column decides, not the choice. The NULL test follows the switch so that it
    // can only turn nullEnabled off.
    s.zerosEnabled = DataGenZerosAllowed(column);
    // a NOT NULL or unique column never takes NULL
    if (column.NotNull || keys.FUnique.contains(column.ColumnName))
        s.nullEnabled = false;
    s.dateKindEnabled = IsDataGenDateType(column.DataType);
    s.dateKindLockedToFirst = column.DataType == u"TIME"_s;
    return s;
}

QString DataGenBoxNumber(double value)
{
    if (value == 0)
        return {};
    // The shortest digits that read back as the same double, so 0.1 shows as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A sequence with prefix "A", start 1, no end, step 1 and a ratio of 10 reads "A + 1～(1) NULL10%".
QString DataGenSummary(const TColParams& e)
{
    QString s;
    switch (e.SetType) {
    case stSeqNum:
    case stRandNum:
        if (e.FlgPrefix && !e.StrPrefix.isEmpty())
            s += e.StrPrefix + u" + "_s;
        if (e.NumFrom != 0 || e.NumTo != 0)
            s += DataGenBoxNumber(e.NumFrom) + u"～"_s + DataGenBoxNumber(e.NumTo);
        if (e.Marume != 0)
            s += u'(' + DataGenBoxNumber(e.Marume) + u')';
        break;
    // value() gives an empty text for a kind outside the list, where an index operator would be
    // invalid.
    case stRandStr: s = DataGenStrTypeCaptions().value(e.StrType); break;
    case stSeqDate:
    case stRandDate: s = DataGenDateTypeCaptions().value(e.DateType); break;
    case stIn: s = withoutTrailing(TrimBlank(e.Variable.join(u',')), u',', true); break;
    case stVar: s = withoutTrailing(TrimBlank(e.Variable.join(u' ')), u',', false); break;
    case stTemplate: s = e.TemplateName1 + u' ' + e.TemplateName2; break;
    case stMaster: s = e.LinkColumn; break;
    case stLink:
        for (const QString& part : {e.LinkDatabase, e.LinkOwner, e.LinkTable})
            if (!part.isEmpty())
                s += part + u'.';
        s += e.LinkColumn;
        break;
    default: break;
    }
    if (e.NullPar != 0)
        s += u" NULL"_s + QString::number(e.NullPar) + u'%';
    return s;
}

// Fields not named here keep their values. A new setting has to be added, or it would survive
// DataGenResetParentRow.
void DataGenClearSettings(TColParams& e)
{
    e.SetType = stNone;
    e.NullPar = 0;
    e.NumFrom = e.NumTo = e.Marume = 0;
    e.StrType = 0;
    e.StrFull = false;
    e.StrDigit.clear();
    e.StrPrefix.clear();
    e.FlgPrefix = false;
    e.DateType = 0;
    e.DateFrom = e.DateTo = QDateTime();
    e.Variable.clear();
    e.TemplateName1.clear();
    e.Template1.clear();
    e.TemplateName2.clear();
    e.Template2.clear();
    e.TemplateSep.clear();
    e.LinkDatabase.clear();
    e.LinkOwner.clear();
    e.LinkTable.clear();
    e.LinkColumn.clear();
    e.LinkQueryTabPos = e.LinkQueryColPos = 0;
}

void DataGenResetParentRow(TColParams& entry, bool required)
{
    DataGenClearSettings(entry);
    entry.SetType = required ? stSeqNum : stNone;
}

QStringList DataGenTrimmedValueLines(QStringList lines)
{
    // Only the tail is cut: "a", "", "b", "" keeps the empty line in the middle.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
