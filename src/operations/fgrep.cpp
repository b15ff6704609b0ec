/*
 * Asks for a word, a scope and a case rule, then narrows the object list to the objects whose
 * generated script holds the word. The command presets the dialog from the list, copies the rows
 * in scope, clears the list and lets RunGrep put each matching row back through a callback. The
 * copy has to come first, because the list being searched is also the list that receives the hits.
 * Failures gather in the GrepRun and are told once the list's signals are live again.
 */
#include "operations/fgrep.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/fgrep_model.h"
#include "operations/scriptout.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The values double as button ids: the dialog's constructor numbers its captions 0 to 3 in this
// order, and checkedId() comes back as the mode. A change of order has to be made in both places.
enum GrepMode { kGrepSelected = 0, kGrepListed = 1, kGrepNode = 2, kGrepAll = 3 };

// What the search goes through: copies, so that the refills cannot change them.
QList<TqvListItem> listItems(const TqvListView& view, bool selectedOnly)
{
    QList<TqvListItem> items;
    if (selectedOnly) {
        for (const int row : view.selectedRows())
            items << view.item(row);
    } else {
        for (int row = 0; row < view.count(); ++row)
            items << view.item(row);
    }
    return items;
}

// Turns the scope into candidate rows. Two modes read the list as it stands; kGrepNode and
// kGrepAll refill it first, so the list has changed even when the search then finds nothing to go
// through.
QList<TqvListItem> gatherCandidates(TfrmObject& list, int mode)
{
    switch (mode) {
    case kGrepSelected:
        return listItems(*list.lstObject(), true);
    case kGrepAll:
        // The first top-level item becomes current before the refill. The blocker keeps the tree's
        // change handlers from reacting to that move, and it ends with this block, before
        // RefillForGrep runs.
        if (QTreeWidget* tree = list.lstTree(); tree->topLevelItemCount() > 0) {
            const QSignalBlocker quiet(tree);
            tree->setCurrentItem(tree->topLevelItem(0));
        }
        list.RefillForGrep();
        return listItems(*list.lstObject(), false);
    case kGrepNode:
        list.RefillForGrep();
        return listItems(*list.lstObject(), false);
    // kGrepListed lands here, as would the -1 that checkedId() gives when no button is checked.
    default:
        return listItems(*list.lstObject(), false);
    }
}

} // namespace

bool TfrmGrep::ShowWindow(QString& Word, int& Mode, bool& CharCase)
{
    TfrmGrep dialog(QApplication::activeWindow());
    dialog.txtGrepWord->setText(Word);
    // button() gives null for an id outside 0 to 3; the constructor's choice of item 0 then stays.
    if (QAbstractButton* item = dialog.rdoObject->button(Mode))
        item->setChecked(true);
    dialog.chkCharCase->setChecked(CharCase);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CharCase = dialog.chkCharCase->isChecked();
    Mode = dialog.rdoObject->checkedId();
    // With the case box off, "orders" comes back as "ORDERS". SearchMatcher upper-cases the word
    // again, which leaves it as it is.
    Word = CharCase ? dialog.txtGrepWord->text() : dialog.txtGrepWord->text().toUpper();
    return true;
}

TfrmGrep::TfrmGrep(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"frmGrep"_s);
    setWindowTitle(u"GREP"_s);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* column = new QVBoxLayout(this);
    auto* wordRow = new QHBoxLayout;
    auto* label = new QLabel(u"検索文字列"_s, this);
    txtGrepWord = new TqvStrEdit(this);
    txtGrepWord->setObjectName(u"txtGrepWord"_s);
    txtGrepWord->setMinimumWidth(260);
    label->setBuddy(txtGrepWord);
    wordRow->addWidget(label);
    wordRow->addWidget(txtGrepWord, 1);
    column->addLayout(wordRow);

    auto* group = new QGroupBox(u" 対象オブジェクト "_s, this);
    group->setObjectName(u"rdoObject"_s);
    auto* items = new QVBoxLayout(group);
    rdoObject = new QButtonGroup(this);
    const QString captions[] = {u"現在選択中のオブジェクト"_s, u"現在一覧表示されているオブジェクト"_s,
                                u"現在選択中の所有者、タイプで再検索したオブジェクト"_s, u"全てのオブジェクト"_s};
    // The ids count up from 0 with the captions, which ties each button to its GrepMode value.
    int id = 0;
    for (const QString& caption : captions) {
        auto* radio = new QRadioButton(caption, group);
        rdoObject->addButton(radio, id++);
        items->addWidget(radio);
    }
    rdoObject->button(0)->setChecked(true);
    column->addWidget(group);

    chkCharCase = new QCheckBox(u"大文字小文字を区別する"_s, this);
    chkCharCase->setObjectName(u"chkCharCase"_s);
    column->addWidget(chkCharCase);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnOk = new QPushButton(u"開始"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmGrep::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGrep::btnCancelClick);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmGrep::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres on the screen's available area at every show. With an area of 1920 x 1040 at the
    // origin and a dialog of 400 x 200, (959, 519) less (199, 99) puts the corner at (760, 420).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmGrep::btnOkClick()
{
    // An empty word keeps the dialog open with the focus back in the box, so accept() is reached
    // with a word to search for.
    if (txtGrepWord->IsNull()) {
        MsgBox(u"検索する文字列を指定して下さい。"_s, MB_ICONWARNING);
        txtGrepWord->setFocus();
        return;
    }
    accept();
}

void TfrmGrep::btnCancelClick()
{
    reject();
}

void actGrepExecute(TfrmObject& list)
{
    QString word = list.cmbFind()->currentText();
    // Selected rows make the dialog open on the selection, otherwise on the whole list; the user
    // can still choose another scope.
    int mode = list.lstObject()->selectedRows().isEmpty() ? kGrepListed : kGrepSelected;
    bool charCase = false;
    if (!TfrmGrep::ShowWindow(word, mode, charCase) || word.isEmpty())
        return;
    // A copy of the options: table scripts carry no rows, and the user's options stay.
    ScriptEnv env = ListScriptEnv(list);
    env.script.Insert = false;
    env.script.Drop = false;
    const SearchMatcher matcher(word, charCase);
    TfrmMain& main = list.mainForm();
    TqvListView* view = list.lstObject();

    // Stands before the gathering, so a refill of the list falls within it too, and lasts until
    // the function returns.
    const CancelScope busy;
    const QList<TqvListItem> candidates = gatherCandidates(list, mode);
    // Leaves before view->clear(), so the list stays as gatherCandidates left it.
    if (candidates.isEmpty()) {
        main.SetDefMessage();
        return;
    }
    // Built in the order of candidates, so one index names the same object in both lists; the
    // callbacks below rely on that. The row's image index serves as the object type, and value()
    // yields an empty string for a missing column.
    QList<GrepObject> objects;
    objects.reserve(candidates.size());
    for (const TqvListItem& item : candidates)
        objects << GrepObject{item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption};
    GrepRun run;
    {
        // The hits replace the list; its and the tree's change handlers wait till the end.
        const QSignalBlocker quietList(view);
        const QSignalBlocker quietTree(list.lstTree());
        view->clear();
        run = RunGrep(
            list.dmSQLServer()->Connection(), env, objects, matcher,
            [&](int index) {
                // Asked before each object, so Esc takes effect between two scripts and the hits
                // added so far stay in the list.
                if (pollCancel())
                    return true;
                // The index is zero-based: for the first of 40 objects the message gets 1 and 40.
                main.SetLoopMessage(index + 1, int(objects.size()));
                return false;
            },
            [&](int index) { view->addItem(candidates[index]); });
    }
    // Says that no searched object failed, wholly or in part, not that all were searched: a run
    // ended by Esc can be complete in this sense.
    const bool complete = run.unscripted.isEmpty() && run.partial.isEmpty();
    if (!run.escaped)
        MsgBox(GrepCompletionMessage(run), complete ? MB_ICONINFORMATION : MB_ICONWARNING);
    else if (!complete)
        MsgBox(GrepInterruptedMessage(run), MB_ICONWARNING);   // Esc ends quietly, failures are still told
    main.SetDefMessage();
}

void InstallSourceSearch()
{
    TfrmObject::SetObjectCommand(u"actGrep"_s, [](TfrmObject& list) {
        // Errors from refilling the list or building scripts end in a box here instead of reaching
        // the caller of the command.
        try {
            actGrepExecute(list);
        } catch (const std::exception& e) {
            ShowErrorBox(e, u"ソースを検索できませんでした。"_s);
        }
    });
}
