/*
 * Runs a modal dialog that collects or drops the statistics of the objects selected in the owning
 * list window. btnOkClick checks the input, walks the selection and hands each row to analyzeItem,
 * which sends one UPDATE STATISTICS, or lists the object's statistics and drops them one by one. A
 * tally that lives for one run is filled along the way and becomes the closing message. A failed
 * update ends the walk, while a drop the server refuses is recorded and the walk goes on.
 */
#include "operations/fanalyze.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/fanalyze_build.h"
#include "platform/db/dberror.h"
#include "shell/fmain.h"

#include <QKeyEvent>
#include "shell/fobject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAnalyzeHelpContext = 20900;

} // namespace

void TfrmAnalyze::ShowWindow(TfrmObject& AOwner)
{
    ShowModalForm(*new TfrmAnalyze(AOwner));
}

TfrmAnalyze::TfrmAnalyze(TfrmObject& AOwner) : TqvForm(AOwner)
{
    setObjectName(u"frmAnalyze"_s);
    // CustomizeWindowHint turns off the default title bar hints, so each one wanted is named here.
    // The parent is the main window, while the list window stays the owner that btnOkClick asks
    // for.
    setParent(&AOwner.mainForm(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                      Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"統計情報"_s);
    SetHelpContext(this, kAnalyzeHelpContext);
    // The controls must exist before connectSignals, which passes their pointers to connect.
    createLayout();
    connectSignals();
    RegisterQuery(m_qryStat);
    m_qryStat.setParamCreation(true);
    FormCreate();
    CreateTaskButton();
    SetTaskCaption(windowTitle());
    // The start choice was made before the signals were connected, so the sample controls are
    // brought in line by hand. With rdoComp checked they start disabled.
    OnClick();
}

TfrmAnalyze::~TfrmAnalyze() = default;

void TfrmAnalyze::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QWidget(this);
    auto* choiceLayout = new QVBoxLayout(choices);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    rdoComp = new QRadioButton(u"正確な統計を収集する"_s, choices);
    rdoComp->setObjectName(u"rdoComp"_s);
    rdoComp->setChecked(true);
    rdoEst = new QRadioButton(u"推定の統計を収集する"_s, choices);
    rdoEst->setObjectName(u"rdoEst"_s);
    choiceLayout->addWidget(rdoComp);
    choiceLayout->addWidget(rdoEst);

    // The rows and percent buttons need a parent of their own. Qt makes radio buttons with the
    // same parent exclude each other, so directly under choices a click on "％" would uncheck
    // rdoEst.
    pnlSample = new QWidget(choices);
    pnlSample->setObjectName(u"pnlSample"_s);
    auto* sampleLayout = new QHBoxLayout(pnlSample);
    sampleLayout->setContentsMargins(20, 0, 0, 0);
    auto* lblSample = new QLabel(u"サンプル数"_s, pnlSample);
    txtSample = new QLineEdit(u"1024"_s, pnlSample);
    txtSample->setObjectName(u"txtSample"_s);
    // Typing is held to digits, but the pattern also accepts an empty box; SampleGiven catches
    // that, and zero, when the run starts.
    txtSample->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), txtSample));
    txtSample->setMaximumWidth(80);
    lblSample->setBuddy(txtSample);
    rdoRows = new QRadioButton(u"行"_s, pnlSample);
    rdoRows->setObjectName(u"rdoRows"_s);
    rdoRows->setChecked(true);
    rdoPer = new QRadioButton(u"％"_s, pnlSample);
    rdoPer->setObjectName(u"rdoPer"_s);
    sampleLayout->addWidget(lblSample);
    sampleLayout->addWidget(txtSample);
    sampleLayout->addWidget(rdoRows);
    sampleLayout->addWidget(rdoPer);
    sampleLayout->addStretch();
    choiceLayout->addWidget(pnlSample);

    rdoDel = new QRadioButton(u"統計情報を削除する"_s, choices);
    rdoDel->setObjectName(u"rdoDel"_s);
    choiceLayout->addWidget(rdoDel);
    layout->addWidget(choices);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"開始"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAnalyze::connectSignals()
{
    // A change of choice toggles two buttons, the one going off and the one coming on, so OnClick
    // can run twice. It only derives the enabled state from rdoEst, so it may run as often as it
    // likes.
    for (QRadioButton* choice : {rdoComp, rdoEst, rdoDel})
        connect(choice, &QRadioButton::toggled, this, &TfrmAnalyze::OnClick);
    // Only the user's choice clamps: a number typed after it is sent as typed.
    connect(rdoPer, &QRadioButton::clicked, this, &TfrmAnalyze::rdoPerClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAnalyze::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAnalyze::btnCancelClick);
}

void TfrmAnalyze::OnClick()
{
    // The element type is spelled out below because a line edit and radio buttons give no common
    // type to deduce.
    const bool sampled = rdoEst->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{txtSample, rdoRows, rdoPer})
        control->setEnabled(sampled);
}

void TfrmAnalyze::rdoPerClick()
{
    // A click on the button when it is already chosen arrives here too and clamps again: "250"
    // becomes "100", "50" stays.
    if (rdoPer->isChecked())
        txtSample->setText(PercentSampleText(txtSample->text()));
}

bool TfrmAnalyze::FormKeyDown(QKeyEvent* event)
{
    // The window is a dialog to the user: Esc is its キャンセル.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

void TfrmAnalyze::btnCancelClick()
{
    close();
}

void TfrmAnalyze::btnOkClick()
{
    // Without the list window there is no selection to walk, and the dialog just stays open.
    TfrmObject* list = OwnerForm();
    if (!list)
        return;
    // The box is read for an estimate only, so whatever it holds does not stop a full or a drop
    // run.
    if (rdoEst->isChecked() && !SampleGiven(txtSample->text())) {
        MsgBox(SampleMissingText(), MB_ICONWARNING);
        txtSample->setFocus();
        return;
    }
    // Declared outside the try because the closing message reads it after the walk; the early
    // returns below discard it.
    StatisticsDropTally drops;
    try {
        TqvListView& view = *list->lstObject();
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            analyzeItem(*list, row, drops);
            return StepResult::Done;
        });
    } catch (const SilentAbort&) {
        // An abort ends the run without a message, neither an error nor the closing one.
        return;
    } catch (const std::exception& e) {
        // The items before it are done and deselected; the failing one stays selected.
        ShowActionError(e);
        return;
    }
    // An update run that met no table or view is shown as a warning. A drop run that found no
    // statistics is not: having none to drop is a normal outcome.
    const bool didNothing = !rdoDel->isChecked() && drops.updated == 0;
    MsgBox(AnalyzeDoneText(rdoDel->isChecked(), drops),
           drops.failed.isEmpty() && !didNothing ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TfrmAnalyze::analyzeItem(TfrmObject& list, int row, StatisticsDropTally& drops)
{
    const TqvListItem item = list.lstObject()->item(row);
    // Rows with another image are neither table nor view; they return without a statement and are
    // not counted.
    if (item.imageIndex != 45 && item.imageIndex != 47)
        return;
    const QString database = item.subItems.value(0);
    const QString schema = item.subItems.value(1);
    if (!rdoDel->isChecked()) {
        // Stays at its default Full unless an estimate is chosen, and then no sample clause is
        // added.
        StatisticsSample sample;
        if (rdoEst->isChecked())
            sample = {rdoRows->isChecked() ? StatisticsSample::Rows : StatisticsSample::Percent, txtSample->text()};
        list.ExecuteSQL(UpdateStatisticsSql(database, schema, item.caption, sample));
        // Counted only once the statement has returned; an exception leaves the method before this
        // line and ends the walk.
        ++drops.updated;
        return;
    }
    // Each object's statistics are read in its own database.
    m_qryStat.close();
    m_qryStat.setSQL(StatisticsListSql(database));
    m_qryStat.paramByName(u"OWNER"_s).setAsWideString(schema);
    m_qryStat.paramByName(u"NAME"_s).setAsWideString(item.caption);
    m_qryStat.open();
    QStringList names;
    for (int i = 0; i < m_qryStat.loadedCount(); ++i)
        names << m_qryStat.cellText(i, 0).toString();
    // The names are collected and the query closed before the first drop, so no result is still
    // open on the statistics being dropped.
    m_qryStat.close();
    // The try stands inside the loop, so a refusal costs one statistic and not the rest of the
    // object. Only DbError is recorded; another exception ends the run in btnOkClick.
    for (const QString& name : names) {
        try {
            list.ExecuteSQL(DropStatisticsSql(database, schema, item.caption, name));
            ++drops.dropped;
        } catch (const DbError& e) {
            // Told in the closing message; the object's other statistics follow.
            drops.failed << ObjectFailure{ObjectFailureName(schema, item.caption) + u'.' + name, e.message()};
        }
    }
}

void InstallAnalyzeWindow()
{
    TfrmObject::SetObjectCommand(u"actAnalyze"_s, [](TfrmObject& list) { TfrmAnalyze::ShowWindow(list); });
}
