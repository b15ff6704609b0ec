/*
 * Maps each option record to its stored form and turns string lists into one text and back. Each
 * table pairs a stored value name with a member, and the spans handed out below feed the header's
 * templates: readOptionFields fills a record from the current key, writeOptionFields stores one. A
 * row is all that loading and saving know of a member, so one without a row is neither read nor
 * written. joinOptionLines and splitOptionLines serve the string list members and have to stay
 * each other's inverse.
 */
#include "core/qvsub_options_fields.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

using O = TqvOption;
// The quoted name is the stored form and may differ from the member, as TypeTable for ShowTable or
// UserLowerName for UseLowerName. Changing a quoted name makes values saved under the old one read
// as the default. The two numbers bound integers and enums, on reading only: a stored OpenMode of
// 5 lies outside 0 to 4 and gives the default. The test comes before the cast, so an enum never
// receives a number outside its row's bounds.
const TqvOptionField<O> kOption[] = {
    {u"TreeSort", &O::TreeSort, 0, 1},
    {u"ShowLevel0", &O::ShowLevel0},
    {u"ShowLevel1", &O::ShowLevel1},
    {u"TypeTable", &O::ShowTable},
    {u"TypeIndex", &O::ShowIndex},
    {u"TypeView", &O::ShowView},
    {u"TypeProc", &O::ShowProc},
    {u"TypeFunc", &O::ShowFunc},
    {u"TypeTrigger", &O::ShowTrigger},
    {u"TypeSeq", &O::ShowSeq},
    {u"TypeSynonym", &O::ShowSynonym},
    {u"TypeConst", &O::ShowConst},
    {u"OpenMode", &O::OpenMode, 0, 4},
    {u"UserFirst", &O::UserFirst},
    {u"TreeData", &O::TreeData},
    {u"Progress", &O::Progress},
    {u"RowSelect", &O::RowSelect},
    {u"DelErr", &O::DelErr},
    {u"Find", &O::Find},
    {u"FindAuto", &O::FindAuto},
    {u"DefaultAutoQuote", &O::DefaultAutoQuote},
    {u"ShowSysObj", &O::ShowSysObj},
    {u"ShowDDL", &O::ShowDDL},
    {u"CloseDDL", &O::CloseDDL},
    {u"BackupData", &O::BackupData},
    {u"PurgeTable", &O::PurgeTable},
    {u"ShowStorageSource", &O::ShowStorageSource},
    {u"ShowColumnSource", &O::ShowColumnSource},
    {u"SaveBeforeSource", &O::SaveBeforeSrc},
    {u"SaveBeforeSrcDialog", &O::SaveBeforeSrcDialog},
    {u"SaveBeforeSrcRenum", &O::SaveBeforeSrcRenum},
    {u"SaveBeforeSrcHead", &O::SaveBeforeSrcHead},
    {u"SaveBeforeSrcDir", &O::SaveBeforeSrcDir},
    {u"SaveAfterSource", &O::SaveAfterSrc},
    {u"SaveAfterSrcDialog", &O::SaveAfterSrcDialog},
    {u"SaveAfterSrcRenum", &O::SaveAfterSrcRenum},
    {u"SaveAfterSrcHead", &O::SaveAfterSrcHead},
    {u"SaveAfterSrcDir", &O::SaveAfterSrcDir},
    {u"ShowFragment", &O::ShowFragment},
    {u"DataFontSize", &O::DataFontSize},
    {u"DataFontName", &O::DataFontName},
    {u"DataShowMode", &O::DataShowMode, 0, 2},
    {u"DataColWidthV", &O::DataColWidthV},
    {u"DataColWidthH", &O::DataColWidthH},
    {u"Draw100ColOver", &O::Draw100ColOver},
    {u"ShowWhereGrid", &O::ShowWhereGrid},
    {u"WhereAutoQuote", &O::WhereAutoQuote},
    {u"ShowNull", &O::ShowNull},
    {u"DefTopRecord", &O::DefTopRecord},
    {u"DateFormat", &O::DateFormat},
    {u"TimeFormat", &O::TimeFormat},
    {u"AddStripe", &O::AddStripe},
    {u"CurrecyInNumericFormat", &O::CurrecyInNumericFormat},
    {u"SQLBuf", &O::SQLBuf},
    {u"UsePartial", &O::UsePartial},
    {u"DiagramFontSize", &O::DiagramFontSize},
    {u"DiagramFontName", &O::DiagramFontName},
    {u"GridFontSize", &O::GridFontSize},
    {u"GridFontName", &O::GridFontName},
    {u"PasteTitle", &O::PasteTitle, 0, 2},
    {u"PasteColumn", &O::PasteColumn, 0, 1},
    {u"PasteDialog", &O::PasteDialog},
    {u"FileDir", &O::FileDir},
    {u"ExcelDir", &O::ExcelDir},
    {u"ScrExecDir", &O::ScrExecDir},
    {u"ExcelSheet", &O::ExcelSheet},
    {u"ExcelForm", &O::ExcelForm},
    {u"ExcelTop", &O::ExcelTop, 0, 1048575},
    {u"ExcelLeft", &O::ExcelLeft, 0, 16383},
    {u"ExcelFormMatrix", &O::ExcelFormMatrix},
    {u"ExcelMatrixRow", &O::ExcelMatrixRow},
    {u"ExcelMatrixCol", &O::ExcelMatrixCol},
    {u"ExcelTitle", &O::ExcelTitle, 0, 2},
    {u"ExcelMode", &O::ExcelMode, 0, 1},
    {u"ExcelRefresh", &O::ExcelRefresh},
    {u"ExcelDialog", &O::ExcelDialog},
    {u"CrossLevel", &O::CrossLevel},
    {u"DataGenCommit", &O::DataGenCommit},
    {u"UpdateMode", &O::UpdateMode},
    {u"ScriptErrStop", &O::ScriptErrStop},
    {u"ScriptCompDel", &O::ScriptCompDel},
    {u"UserLowerName", &O::UseLowerName},
    {u"AutoTran", &O::AutoTran},
    {u"CodeAssist", &O::CodeAssist},
    {u"TempDir", &O::TempDir},
    {u"IdxReorganize", &O::IdxReorganize},
    {u"IdxRebuild", &O::IdxRebuild},
    {u"Encoding", &O::Encoding, 0, 4},
    {u"DTS_EXE", &O::DTS_EXE},
    {u"SPF_EXE", &O::SPF_EXE},
    {u"MS_EXE", &O::MS_EXE},
    {u"MS_Cooperation", &O::MS_Cooperation},
    {u"SleepTime", &O::SleepTime},
    {u"CheckInternet", &O::CheckInternet},
};

using P = TqvPrintOption;
// Rows without bounds accept whatever is stored, so code that uses the margins or the font size
// cannot count on a range from here.
const TqvOptionField<P> kPrint[] = {
    {u"Orientation", &P::Orientation, 0, 1},
    {u"LeftMargin", &P::MMLeftMargin},
    {u"TopMargin", &P::MMTopMargin},
    {u"RightMargin", &P::MMRightMargin},
    {u"BottomMargin", &P::MMBottomMargin},
    {u"FontName", &P::FontName},
    {u"FontSize", &P::FontSize},
};

using S = TScriptOption;
// SubDir and Schema fill the members Dir and Owner. Names are unique only within one table: Path
// also occurs in kAttach and kTrace, so these records would overwrite each other's value if saved
// under the same key.
const TqvOptionField<S> kScript[] = {
    {u"OneScript", &S::OneScript},
    {u"SubDir", &S::Dir},
    {u"SameName", &S::SameName},
    {u"Path", &S::Path},
    {u"NameTable", &S::NameTable},
    {u"Database", &S::Database, 0, 3},
    {u"Schema", &S::Owner, 0, 3},
    {u"Index", &S::Index},
    {u"Insert", &S::Insert},
    {u"InsertMode", &S::InsertMode, 0, 2},
    {u"FileGroup", &S::Filegroup},
    {u"ViewCol", &S::ViewCol},
    {u"Grant", &S::Grant},
    {u"GrantMode", &S::GrantMode, 0, 2},
    {u"NullLine", &S::NullLine},
    {u"Drop", &S::Drop},
    {u"MaskOutput", &S::MaskOutput},
};

const TqvOptionField<TAttachOption> kAttach[] = {
    {u"Path", &TAttachOption::Path},
};

using LoadOpt = TLoadOption;
// readOptionFields assigns only the members listed here; one left out keeps what the target record
// held before the call.
const TqvOptionField<LoadOpt> kLoad[] = {
    {u"SaveDir", &LoadOpt::SaveDir},
    {u"WriteCtlFile", &LoadOpt::WriteCtlFile},
    {u"WriteDataFile", &LoadOpt::WriteDataFile},
    {u"LogFile", &LoadOpt::LogFile},
    {u"BadFile", &LoadOpt::BadFile},
    {u"Windows", &LoadOpt::Windows},
    {u"UserID", &LoadOpt::UserID},
    {u"FirstRow", &LoadOpt::FirstRow},
    {u"LastRow", &LoadOpt::LastRow},
    {u"Errors", &LoadOpt::Errors},
    {u"Rows", &LoadOpt::Rows},
    {u"BindSize", &LoadOpt::BindSize},
    {u"Quoted", &LoadOpt::Quoted},
    {u"Background", &LoadOpt::Background},
    {u"Loader", &LoadOpt::Loader},
};

const TqvOptionField<TTrcOption> kTrace[] = {
    {u"Path", &TTrcOption::Path},
    {u"LocalPath", &TTrcOption::LocalPath},
};

using C = TCompOption;
const TqvOptionField<C> kComp[] = {
    {u"Equrl", &C::Equrl},
    {u"NotEqurl", &C::NotEqurl},
    {u"Only1", &C::Only1},
    {u"Only2", &C::Only2},
};

// kOption stores a ShowSysObj as well, so the two records need different keys to keep separate
// values.
const TqvOptionField<TLockOption> kLock[] = {
    {u"ShowSysObj", &TLockOption::ShowSysObj},
};

using F = TFormatOption;
// Both bounds are inclusive: a stored ItemTrans of 2 is accepted, while 3 or -1 reads as the
// default.
const TqvOptionField<F> kFormat[] = {
    {u"Indent", &F::Indent},
    {u"ItemReturn", &F::ItemReturn, 0, 1},
    {u"ReservePos", &F::ReservePos, 0, 1},
    {u"CommaPos", &F::CommaPos, 0, 1},
    {u"AndPos", &F::AndPos, 0, 1},
    {u"ReserveTrans", &F::ReserveTrans, 0, 2},
    {u"ItemTrans", &F::ItemTrans, 0, 2},
};

using E = TEditorOption;
const TqvOptionField<E> kEditor[] = {
    {u"CodeAssistCallOfDot", &E::CodeAssistCallOfDot},
    {u"CodeAssistDelayShow", &E::CodeAssistDelayShow},
    {u"CodeAssistDelayTime", &E::CodeAssistDelayTime},
    {u"ShowToolPalette", &E::ShowToolPalette},
};

} // namespace

// The spans point at the arrays above, which live as long as the program, so callers may keep
// them. Each length is taken from its array, and a new row needs no change here.
std::span<const TqvOptionField<TqvOption>> optionFields() { return kOption; }
std::span<const TqvOptionField<TqvPrintOption>> printOptionFields() { return kPrint; }
std::span<const TqvOptionField<TScriptOption>> scriptOptionFields() { return kScript; }
std::span<const TqvOptionField<TAttachOption>> attachOptionFields() { return kAttach; }
std::span<const TqvOptionField<TLoadOption>> loadOptionFields() { return kLoad; }
std::span<const TqvOptionField<TTrcOption>> trcOptionFields() { return kTrace; }
std::span<const TqvOptionField<TCompOption>> compOptionFields() { return kComp; }
std::span<const TqvOptionField<TLockOption>> lockOptionFields() { return kLock; }
std::span<const TqvOptionField<TFormatOption>> formatOptionFields() { return kFormat; }
std::span<const TqvOptionField<TEditorOption>> editorOptionFields() { return kEditor; }

// Ends every line, the last one too, so that empty lines at the end survive: "a" and "" become
// "a\r\n\r\n", which splits back into the same two. A line that itself contains a break comes back
// as several lines.
QString joinOptionLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

QStringList splitOptionLines(const QString& text)
{
    // CR LF comes first because alternatives are tried from left to right; with a lone CR first,
    // "a\r\nb" would get an empty line between a and b. Being static, the pattern is built only
    // once.
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    // An empty text splits into one empty string, which the removal below turns into an empty
    // list. Text without a final break, such as "a\r\nb", keeps both lines.
    QStringList lines = text.split(lineEnd);
    // The break after the last line ends it; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
