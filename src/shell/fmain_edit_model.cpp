/*
 * Answers the editing commands' questions from plain values, touching no widget: which commands
 * are enabled, where a line jump lands, and what texts and SQL they use. EditRuleOf turns an
 * action name into a rule, and EditRuleAllows tests that rule against a snapshot of the focus. In
 * the same way JumpDefinitionTarget produces what JumpDefinitionSql takes. Nothing is remembered
 * between calls except one constant table, so results depend on the arguments alone, apart from
 * the case conversions, which follow the system locale.
 */
#include "shell/fmain_edit_model.h"

#include "core/qvsub_text.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

EditRule EditRuleOf(const QString& actionName)
{
    using enum EditRule;
    // Built on the first call and only read afterwards. A name missing here falls back to Always,
    // so a new command that needs an editor stays enabled everywhere until it is entered.
    static const QHash<QString, EditRule> rules{
        {u"actEditUndo"_s, A},          {u"actEditRedo"_s, A},          {u"actEditCut"_s, A},
        {u"actEditPaste"_s, A},         {u"actEditDelete"_s, A},        {u"actEditSelectMode"_s, B},
        {u"actEditFind"_s, B},          {u"actEditFindNext"_s, B},      {u"actEditFindPrev"_s, B},
        {u"actEditFindClear"_s, B},     {u"actEditJump"_s, B},          {u"actEditReplace"_s, Writable},
        {u"actEditUpperCase"_s, C},     {u"actEditLowerCase"_s, C},     {u"actEditHanToZen"_s, C},
        {u"actEditZenToHan"_s, C},      {u"actEditJumpDefine"_s, C},    {u"actEditIndentF"_s, D},
        {u"actEditIndentR"_s, D},       {u"actEditComment"_s, D},       {u"actEditFormat"_s, E},
        {u"actEditGetSQL"_s, E},
    };
    return rules.value(actionName, Always);
}

bool EditRuleAllows(EditRule rule, const EditFocus& f)
{
    const bool writable = f.editor && !f.readOnly;
    switch (rule) {
    case EditRule::Always: return true;
    case EditRule::A: return !f.editor || !f.readOnly;
    case EditRule::B: return f.editor;
    case EditRule::C: return !f.editor || (f.hasSelection && !f.readOnly);
    case EditRule::D: return writable && (!f.boxMode || f.hasSelection);
    case EditRule::E: return writable && !f.boxMode && !f.blankText;
    case EditRule::Writable: return writable;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return false;
}

std::optional<int> LineJumpTarget(const QString& input, bool zeroBase, int lineCount)
{
    bool ok = false;
    const int line = input.trimmed().toInt(&ok);
    // toInt clears ok for empty text, for non-numbers and for values too large for int, so all of
    // these end as nullopt. With a lineCount of 10, "12" is refused and "0" passes only when
    // zeroBase is set.
    if (!ok || line < (zeroBase ? 0 : 1) || line > lineCount)
        return std::nullopt;
    return line;
}

QString LineNotFoundText(const QString& input)
{
    return u"指定行 "_s + input.trimmed() + u" は見つかりませんでした。"_s;
}

QString ConvertText(TextConversion conversion, const QString& text)
{
    switch (conversion) {
    case TextConversion::Upper: return QLocale::system().toUpper(text);
    case TextConversion::Lower: return QLocale::system().toLower(text);
    case TextConversion::FullWidth: return ToFullWidth(text);
    case TextConversion::HalfWidth: return ToHalfWidth(text);
    }
    return text;
}

DefinitionTarget JumpDefinitionTarget(const QString& selection, const QString& currentDatabase)
{
    DefinitionTarget target{currentDatabase, selection.trimmed()};
    const qsizetype dot = target.name.indexOf(u'.');
    // A second dot decides: "db..t" looks in db, while "dbo.t" stays in currentDatabase. The name
    // keeps all its parts either way.
    if (dot < 0 || !target.name.mid(dot + 1).contains(u'.'))
        return target;
    const QString first = target.name.left(dot);
    // A bracketed name loses its brackets and its doubled "]", so that the use line
    // brackets the database the user meant, and nothing else.
    target.database = first.startsWith(u'[') && first.endsWith(u']') ? UnbracketName(first) : first;
    return target;
}

QString JumpDefinitionSql(const DefinitionTarget& target, const QString& ownerColumn)
{
    // The use line comes first because object_id resolves the name in the database then current.
    // The name is quoted as a string literal, but ownerColumn goes in as it stands and must be
    // valid SQL.
    return Use(target.database) + u"select "_s + ownerColumn
           + u", xtype, name, object_name(parent_obj) parentname from sysobjects where id = object_id("_s
           + QuoteSQLString(target.name) + u")"_s;
}

FieldTarget FieldTargetOfSelection(const QString& selection)
{
    QString names = selection;
    names.remove(u'[').remove(u']');
    QStringList parts = names.split(u'.');
    // split returns at least one part even for empty text, so last() is valid. Dropping one empty
    // tail turns "dbo.t." into dbo and t, and an empty selection into no parts.
    if (parts.last().isEmpty())
        parts.removeLast();
    switch (parts.size()) {
    case 0: return {};
    case 1: return {QString(), QString(), parts[0]};
    case 2: return {QString(), parts[0], parts[1]};
    default: return {parts[0], parts[1], parts[2]};
    }
}

QString TransactionEndedText(const QString& label, bool committed)
{
    return u"現行データベース [ "_s + label + u" ] のトランザクションを "_s + (committed ? u"COMMIT"_s : u"ROLLBACK"_s)
           + u" しました。"_s;
}

QString NextTransactionText()
{
    return u"次のトランザクションを開始しました。"_s;
}

QString NoTransactionText(const QString& label, bool commit)
{
    return u"現行データベース [ "_s + label + u" ] には "_s + (commit ? u"COMMIT"_s : u"ROLLBACK"_s)
           + u" するトランザクションがありません。"_s;
}

MacroActionState MacroActionsFor(const EditFocus& focus, TqvMacroStatus status, int keyCount)
{
    MacroActionState state;
    const bool writable = focus.editor && !focus.readOnly;
    state.record = writable;
    // Replay needs recorded keys and an idle macro, so it is off during a recording and for an
    // empty list.
    state.exec = writable && keyCount > 0 && status == msWaiting;
    state.load = writable;
    // With a recording running but the focus outside a writable editor, the command is disabled
    // and shows the starting caption.
    if (status == msRecording && writable) {
        state.recordCaption = u"マクロ記録終了"_s;
        state.recordHint = u"マクロ記録終了|キーボードマクロの記録を終了します。"_s;
        state.recordImage = 155;
    } else {
        state.recordCaption = u"マクロ記録開始"_s;
        state.recordHint = u"マクロ記録開始|キーボードマクロの記録を開始します。"_s;
        state.recordImage = 154;
    }
    return state;
}
