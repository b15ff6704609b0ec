// The sequence window: its controls and their rules, the load into them, the scripts out of
// them, and the increment and reset commands.
#include "objects/schema/fseq.h"

#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rcross.h"
#include "objects/common/rgrant.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/common/formenv.h"
#include "objects/schema/fseq_build.h"
#include "objects/schema/fseq_load.h"
#include "objects/schema/regrant_load.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The text is set before connectControls runs, so a start value given here does not reach
// numberChanged.
TqvNumEdit* numberBox(QWidget* parent, const QString& name, bool minus, const QString& text = QString())
{
    auto* box = new TqvNumEdit(parent);
    box->setObjectName(name);
    box->setAllowMinus(minus);
    box->setText(text);
    return box;
}

} // namespace

TfrmSeq* TfrmSeq::Create(TfrmObject& owner, const QString& Database, const QString& Schema, const QString& ObjectName,
                         TOpenMode OpenMode)
{
    return Open<TfrmSeq>(owner, *DefinitionKindOf(58), {Database, Schema, ObjectName, QString()}, OpenMode);
}

TfrmSeq::TfrmSeq(TfrmObject& owner, const DefinitionKind& kind) : TqvDefinitionForm(owner, kind)
{
    // The order matters: createCommands gives btnInc and btnReset their actions, and
    // connectControls connects controls and actions that the earlier steps create.
    createControls();
    createPages();
    createCommands();
    connectControls();
    // The boxes got their texts before their signals were connected, so numberChanged has recorded
    // nothing yet. Without these entries a first input with a point would put back an empty text
    // instead of the start value.
    for (const TqvNumEdit* box : {txtPrecision, txtLastNo, txtMin, txtMax, txtInc, txtCacheSize})
        m_accepted.insert(box, box->text());
}

void TfrmSeq::createControls()
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);

    lblCurrent = new QLabel(u"現 在 値"_s, page);
    lblCurrent->setObjectName(u"lblCurrent"_s);
    pnlCurrent = new QLabel(page);
    pnlCurrent->setObjectName(u"pnlCurrent"_s);
    pnlCurrent->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlCurrent->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lblCurrent, 0, 0);
    grid->addWidget(pnlCurrent, 0, 1);

    cmbDataType = new DropDownComboBox(page, [this] { runAction([this] { cmbDataTypeDropDown(); }); });
    cmbDataType->setObjectName(u"cmbDataType"_s);
    // The start texts of this box, the precision 19 and the two limits below equal the bigint row
    // of kTypes in fseq_build. A new sequence is therefore consistent although cmbDataTypeOnChange
    // has not run.
    cmbDataType->setEditText(u"bigint"_s);
    txtPrecision = numberBox(page, u"txtPrecision"_s, false, u"19"_s);
    txtPrecision->setMaxLength(2);
    txtPrecision->setEnabled(false);
    grid->addWidget(new QLabel(u"データ型"_s, page), 1, 0);
    grid->addWidget(cmbDataType, 1, 1);
    grid->addWidget(new QLabel(u"有効桁数"_s, page), 1, 2);
    grid->addWidget(txtPrecision, 1, 3);

    txtLastNo = numberBox(page, u"txtLastNo"_s, true);
    grid->addWidget(new QLabel(u"初 期 値"_s, page), 2, 0);
    grid->addWidget(txtLastNo, 2, 1);

    txtMin = numberBox(page, u"txtMin"_s, true, u"-9223372036854775808"_s);
    // Set by hand to agree with the ticked chkNoMin: its toggled handler is connected later and
    // does not see this first state.
    txtMin->setEnabled(false);
    chkNoMin = new TqvCheckBox(u"NoMinValue"_s, page);
    chkNoMin->setObjectName(u"chkNoMin"_s);
    chkNoMin->setChecked(true);
    grid->addWidget(new QLabel(u"範囲(最小)"_s, page), 3, 0);
    grid->addWidget(txtMin, 3, 1);
    grid->addWidget(chkNoMin, 3, 2, 1, 2);

    txtMax = numberBox(page, u"txtMax"_s, true, u"9223372036854775807"_s);
    txtMax->setEnabled(false);
    chkNomax = new TqvCheckBox(u"NoMaxValue"_s, page);
    chkNomax->setObjectName(u"chkNomax"_s);
    chkNomax->setChecked(true);
    grid->addWidget(new QLabel(u"\u3000\u3000(最大)"_s, page), 4, 0);
    grid->addWidget(txtMax, 4, 1);
    grid->addWidget(chkNomax, 4, 2, 1, 2);

    txtInc = numberBox(page, u"txtInc"_s, true, u"1"_s);
    chkCycle = new TqvCheckBox(u"循\u3000\u3000環"_s, page);
    chkCycle->setObjectName(u"chkCycle"_s);
    grid->addWidget(new QLabel(u"増\u3000\u3000分"_s, page), 5, 0);
    grid->addWidget(txtInc, 5, 1);
    grid->addWidget(chkCycle, 5, 2, 1, 2);

    auto* cacheRow = new QHBoxLayout;
    const auto radio = [&](TqvRadioButton*& button, const QString& caption, const QString& name) {
        button = new TqvRadioButton(caption, page);
        button->setObjectName(name);
        cacheRow->addWidget(button);
    };
    radio(rdoCacheDefault, u"既定値"_s, u"rdoCacheDefault"_s);
    radio(rdoCacheSpecified, u"指定値"_s, u"rdoCacheSpecified"_s);
    radio(rdoCacheNothing, u"なし"_s, u"rdoCacheNothing"_s);
    rdoCacheDefault->setChecked(true);
    rdoCacheSpecified->setEnabled(false);
    cacheRow->addStretch(1);
    grid->addWidget(new QLabel(u"キャッシュ"_s, page), 6, 0);
    grid->addLayout(cacheRow, 6, 1);
    txtCacheSize = numberBox(page, u"txtCacheSize"_s, false, u"20"_s);
    txtCacheSize->setEnabled(false);
    grid->addWidget(new QLabel(u"キャッシュサイズ"_s, page), 6, 2);
    grid->addWidget(txtCacheSize, 6, 3);

    auto* buttons = new QHBoxLayout;
    btnInc = new QToolButton(page);
    btnInc->setObjectName(u"btnInc"_s);
    btnReset = new QToolButton(page);
    btnReset->setObjectName(u"btnReset"_s);
    buttons->addWidget(btnInc);
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    grid->addLayout(buttons, 7, 1, 1, 3);
    grid->setColumnStretch(1, 1);
}

void TfrmSeq::createPages()
{
    addSourcePage();
    fraGrant = new TfraGrant(*this);
    fraGrant->setObjectName(u"fraGrant"_s);
    tabGrant = addPage(PageRole::Grant, fraGrant);
    fraCross = new TfraCross(*this);
    fraCross->setObjectName(u"fraCross"_s);
    tabCross = addPage(PageRole::Cross, fraCross);
}

void TfrmSeq::createCommands()
{
    actInc = new QAction(u"加算(&I)"_s, this);
    actInc->setObjectName(u"actInc"_s);
    actInc->setToolTip(u"SEQUENCEの現在値に増分値を加算します。"_s);
    actInc->setStatusTip(actInc->toolTip());
    actReset = new QAction(u"リセット"_s, this);
    actReset->setObjectName(u"actReset"_s);
    actReset->setToolTip(u"SEQUENCEの現在値を初期値に設定します。"_s);
    actReset->setStatusTip(actReset->toolTip());
    // A default action hands its text, tooltip and enabled state to the button, so
    // updateSequenceActions only has to switch the actions. Visibility is set on the buttons
    // themselves, in ChangedIsNew.
    btnInc->setDefaultAction(actInc);
    btnReset->setDefaultAction(actReset);

    // Rebuilds the tool menu for this window. Resetting is not added here; it is offered through
    // btnReset.
    mnuTool->clear();
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actDelete);
    mnuTool->addSeparator();
    mnuTool->addAction(actInc);
}

void TfrmSeq::connectControls()
{
    for (TqvNumEdit* box : {txtPrecision, txtLastNo, txtMin, txtMax, txtInc, txtCacheSize})
        connect(box, &QLineEdit::textChanged, this, [this, box] { numberChanged(box); });
    // editTextChanged fires for text set by code as well as for typing, which is why
    // cmbDataTypeOnChange has to check m_filling.
    connect(cmbDataType, &QComboBox::editTextChanged, this, [this] { cmbDataTypeOnChange(); });
    connect(chkCycle, &QAbstractButton::toggled, this, [this] { OnChange(); });
    connect(chkNoMin, &QAbstractButton::toggled, this, [this](bool on) {
        txtMin->setEnabled(!on);
        OnChange();
    });
    connect(chkNomax, &QAbstractButton::toggled, this, [this](bool on) {
        txtMax->setEnabled(!on);
        OnChange();
    });
    // Switching from one radio button to another toggles both, one off and one on. Reacting only
    // to the one going on runs rdoCacheChange once for each choice, when the new state is already
    // set.
    for (TqvRadioButton* button : {rdoCacheDefault, rdoCacheSpecified, rdoCacheNothing}) {
        connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
            if (on)
                rdoCacheChange(button);
        });
    }
    connect(actInc, &QAction::triggered, this, [this] { runAction([this] { actIncExecute(); }); });
    connect(actReset, &QAction::triggered, this, [this] { runAction([this] { actResetExecute(); }); });
    // The two commands depend on Modified(), and no signal connected here reports each change of
    // it, for instance when it is cleared. Polling four times a second keeps the enabled state at
    // most about a quarter second behind.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmSeq::updateSequenceActions);
    idle->start();
}

// Collects the controls into one value, which the scripts, the checks and the load all start from.
// Brackets are taken off the names because the script functions add them again. Numbers stay text,
// so values beyond 64 bits survive unchanged. The limit texts and the cache size are filled in
// even when their check box or radio button makes them irrelevant; readers must look at noMinimum,
// noMaximum and cache first.
SequenceDef TfrmSeq::Definition() const
{
    SequenceDef def;
    def.database = UnbracketName(cmbDatabase->currentText().trimmed());
    def.schema = UnbracketName(cmbSchema->currentText().trimmed());
    def.name = UnbracketName(txtName->text().trimmed());
    def.current = pnlCurrent->text();
    def.dataType = cmbDataType->currentText().trimmed();
    def.precision = txtPrecision->text();
    def.start = txtLastNo->text();
    def.minimum = txtMin->text();
    def.noMinimum = chkNoMin->isChecked();
    def.maximum = txtMax->text();
    def.noMaximum = chkNomax->isChecked();
    def.increment = txtInc->text();
    def.cycle = chkCycle->isChecked();
    if (rdoCacheSpecified->isChecked())
        def.cache = SequenceCache::Specified;
    else if (rdoCacheNothing->isChecked())
        def.cache = SequenceCache::None;
    else
        def.cache = SequenceCache::Default;
    def.cacheSize = txtCacheSize->text();
    return def;
}

// ---- state ---------------------------------------------------------------------------------

void TfrmSeq::ChangedIsNew()
{
    // The base class goes first, then the parts that only make sense for a sequence on the server:
    // the current value and the two commands that change it.
    TqvDefinitionForm::ChangedIsNew();
    const bool existing = !IsNew();
    for (QWidget* w : {static_cast<QWidget*>(lblCurrent), static_cast<QWidget*>(pnlCurrent),
                       static_cast<QWidget*>(btnInc), static_cast<QWidget*>(btnReset)})
        w->setVisible(existing);
    // A new sequence takes the server's cache or none.
    rdoCacheSpecified->setEnabled(existing);
    updateSequenceActions();
}

// With unsaved edits the controls no longer describe the sequence on the server, and a reset would
// then restart it at a start value that was never compiled. Both commands therefore need an
// existing, unmodified sequence.
void TfrmSeq::updateSequenceActions()
{
    const bool clean = !IsNew() && !Modified();
    actInc->setEnabled(clean);
    actReset->setEnabled(clean);
}

void TfrmSeq::numberChanged(TqvNumEdit* box)
{
    // The numbers are integers: a text with a point is refused whole, so "1.5" never becomes 15.
    if (box->text().contains(u'.')) {
        // Putting the old text back would emit textChanged and enter this method again. With
        // signals blocked and the early return, a refused input also does not reach OnChange.
        // Example: with "1" accepted, pasting "1.5" brings back "1".
        const QSignalBlocker quiet(box);
        box->setText(m_accepted.value(box));
        return;
    }
    // An empty text is accepted too, so a point typed into a cleared box leaves it empty.
    m_accepted.insert(box, box->text());
    OnChange();
    updateSequenceActions();
}

// Works from the state of rdoCacheSpecified, not from the button passed in, so the size box
// follows the choice whichever button was switched on. The button for a specified size enables
// itself once checked, because code can check it while it is still disabled.
void TfrmSeq::rdoCacheChange(TqvRadioButton* clicked)
{
    Q_UNUSED(clicked);
    const bool specified = rdoCacheSpecified->isChecked();
    txtCacheSize->setEnabled(specified);
    if (specified)
        rdoCacheSpecified->setEnabled(true);
    OnChange();
}

void TfrmSeq::cmbDataTypeDropDown()
{
    if (!OwnerForm())
        return;
    OwnerForm()->GetDataType(FDataType, 58);
    refillDropDown(cmbDataType, FDataType);
}

void TfrmSeq::cmbDataTypeOnChange()
{
    // Only a new sequence takes its limits from the type. While showDefinition fills the controls,
    // the type text must not trigger this either, or the type's limits would be written into the
    // boxes during the load.
    if (!IsNew() || m_filling)
        return;
    // Example: "smallint" gives precision 5 and the limits -32768 and 32767, with the precision
    // box disabled; "decimal" gives 18 and enables it. A half-typed name matches no row and yields
    // the values of a default SequenceRange, until the text is complete.
    const SequenceRange range = sequenceRangeOfType(cmbDataType->currentText().trimmed());
    txtPrecision->setText(range.precision);
    txtMin->setText(range.lowest);
    txtMax->setText(range.highest);
    txtPrecision->setEnabled(range.precisionEnabled);
    OnChange();
}

// Derives the enabled states afresh from the current values. The signal handlers alone are not
// enough: cmbDataTypeOnChange returns early for existing sequences and during a fill, so the
// precision box would keep its former state. The type can be chosen only for a new sequence, and
// the precision only if that type also allows it.
void TfrmSeq::applyEnabling()
{
    txtMin->setEnabled(!chkNoMin->isChecked());
    txtMax->setEnabled(!chkNomax->isChecked());
    cmbDataType->setEnabled(IsNew());
    txtPrecision->setEnabled(IsNew() && sequenceRangeOfType(cmbDataType->currentText().trimmed()).precisionEnabled);
    txtCacheSize->setEnabled(rdoCacheSpecified->isChecked());
}

// ---- load ----------------------------------------------------------------------------------

bool TfrmSeq::LoadDefinition()
{
    // Before the load only the three names in this value are used; the other fields still hold
    // whatever the controls showed.
    const SequenceDef named = Definition();
    const std::optional<SequenceDef> def =
        loadSequence(OwnerForm()->dmSQLServer()->Connection(), named.database, named.schema, named.name);
    if (!def) {
        // This window names its own failure; the common text would blame the object.
        if (SourceMode == smShow)
            MsgBox(u"定義情報を読み込めませんでした。"_s, MB_ICONERROR);
        // Thrown whatever the mode; only smShow has shown a message before it.
        throw SilentAbort();
    }
    showDefinition(*def);
    // Read back from the controls and not copied from *def, so that sequenceAlterScript later
    // compares like with like. Example: without a specified cache, showDefinition leaves
    // txtCacheSize at its former text, say "20". If def->cacheSize were empty, comparing with it
    // would report a cache change nobody made.
    m_loaded = Definition();
    return true;
}

void TfrmSeq::showDefinition(const SequenceDef& def)
{
    // Cleared again on leaving the method, even by an exception; left on, it would stop a new
    // sequence's type from setting its limits. Only cmbDataTypeOnChange tests it: the number boxes
    // still signal, so m_accepted takes over the loaded texts.
    const QScopedValueRollback filling(m_filling, true);
    pnlCurrent->setText(def.current);
    cmbDataType->setEditText(def.dataType);
    txtPrecision->setText(def.precision);
    txtLastNo->setText(def.start);
    txtMin->setText(def.minimum);
    txtMax->setText(def.maximum);
    txtInc->setText(def.increment);
    chkCycle->setChecked(def.cycle);
    // The cache size is written only for a specified cache; in the other cases the disabled box
    // keeps its text.
    switch (def.cache) {
    case SequenceCache::Specified:
        rdoCacheSpecified->setChecked(true);
        txtCacheSize->setText(def.cacheSize);
        break;
    case SequenceCache::None:
        rdoCacheNothing->setChecked(true);
        break;
    case SequenceCache::Default:
        rdoCacheDefault->setChecked(true);
        break;
    }
    chkNoMin->setChecked(def.noMinimum);
    chkNomax->setChecked(def.noMaximum);
}

// The enabled states are needed for new sequences too, so they are set before the early return.
// Everything after it concerns an object on the server, which a new sequence does not have yet.
// For the source page, the text present at this moment is remembered, and CompileScript takes it
// as the unchanged state.
void TfrmSeq::ShowPage(QWidget* activePage)
{
    applyEnabling();
    if (IsNew())
        return;
    const DefinitionIdentity id = Identity();
    if (activePage == tabGrant)
        fraGrant->ShowData(id.database, id.schema, id.name);
    else if (activePage == tabCross)
        fraCross->ShowData(id.database, id.schema, id.name);
    else if (activePage == tabSource)
        m_loadedSource = fraMemo->txtSQL->text();
}

// ---- scripts and compile -------------------------------------------------------------------

QStringList TfrmSeq::CreateScript()
{
    return sequenceCreateScript(Definition(), FormScriptEnv(*this));
}

QStringList TfrmSeq::DropScript()
{
    return sequenceDropScript(Definition(), FormScriptEnv(*this));
}

QString TfrmSeq::DropStatement()
{
    return sequenceDeleteStatement(Definition(), FormScriptEnv(*this));
}

QStringList TfrmSeq::GrantScript()
{
    QStringList script;
    fraGrant->GetSource(script);
    return script;
}

// The active page decides what compiling means. Grants run their own script, the cross-reference
// page has nothing to run, and the source page runs its text as edited. Any other page works from
// the controls: CREATE for a new sequence, otherwise an ALTER with just the differences, which is
// empty if there are none.
DefinitionScript TfrmSeq::CompileScript()
{
    if (pageActive(PageRole::Grant))
        return DefinitionScript{GrantScript(), false};
    if (pageActive(PageRole::Cross))
        return {};
    if (pageActive(PageRole::Source)) {
        const QString text = fraMemo->txtSQL->text();
        if (IsNew())
            return DefinitionScript{{text}, false};
        // Dropping restarts the sequence at its start value: an unchanged text is no reason to.
        if (text == m_loadedSource)
            return {};
        // Dropping a sequence also drops the permissions granted on it. They are read while it
        // still exists and passed on with the drop and the new text, so that they can be restored.
        const SequenceDef def = Definition();
        const QStringList grants = CapturedGrantItems(OwnerForm()->dmSQLServer()->Connection(), FormScriptEnv(*this),
                                                      def.database, def.schema, def.name);
        return RecreateWithGrants(DropScript(), {text}, grants);
    }
    if (IsNew())
        return DefinitionScript{CreateScript(), false};
    return DefinitionScript{sequenceAlterScript(m_loaded, Definition(), FormScriptEnv(*this)), false};
}

// ---- increment and reset -------------------------------------------------------------------

void TfrmSeq::actIncExecute()
{
    TfrmObject* owner = OwnerForm();
    // The same conditions as in updateSequenceActions, checked again because the enabled state can
    // lag behind by one timer interval.
    if (!owner || IsNew() || Modified())
        return;
    const SequenceDef def = Definition();
    if (const std::optional<QString> refusal = sequenceIncrementRefusal(def)) {
        MsgBox(*refusal, MB_ICONINFORMATION);
        return;
    }
    {
        // The inner block ends the wait cursor before the window reloads.
        const WaitCursor wait;
        // NEXT VALUE FOR is a SELECT and returns a row, so it is opened as a query. The value
        // itself is not used: the reload shows the new current value, and the result is closed
        // before that.
        owner->OpenSQL(sequenceNextValueStatement(def, FormScriptEnv(*this))).close();
    }
    pagObjectChange();
}

void TfrmSeq::actResetExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || IsNew() || Modified())
        return;
    const SequenceDef def = Definition();
    // Refusals come before the question, so the user is not asked to confirm a reset that would
    // not run.
    if (const std::optional<QString> refusal = sequenceResetRefusal(def)) {
        MsgBox(*refusal, MB_ICONINFORMATION);
        return;
    }
    // The second button, No, is the default, so pressing Enter by habit leaves the current value
    // alone.
    if (MsgBox(u"現在値を初期値に変更しますか？"_s, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    {
        const WaitCursor wait;
        owner->ExecuteChange(sequenceRestartStatement(def, FormScriptEnv(*this)));
    }
    pagObjectChange();
}

// ---- registration --------------------------------------------------------------------------

void InstallSequenceWindow()
{
    // The arguments are database, schema, name and open mode, in this order. QVariantList::value
    // gives an invalid QVariant past the end, so a shorter list reads as empty texts and mode 0,
    // and an empty name opens a new sequence.
    RegisterObjectOpener({58}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmSeq::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                               TOpenMode(a.value(3).toInt()));
    });
    ScriptWriters().add(58, writeSequenceScript);
}
