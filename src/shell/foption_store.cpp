// The options dialog between the option record and its controls: showing, the control
// events, the OK checks and what OK applies at once.
#include "shell/foption.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbtypes.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fmain_edit_model.h"
#include "shell/foption_model.h"
#include "shell/transaction_sql.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Stands in for a size that is zero, negative or not a number, because QFont::setPointSize needs a
// value above 0.
constexpr int kFallbackFontSize = 10;

// Builds a new font from family and size, so nothing of the sample's former font remains. A size
// of 12 is used as it is, a size of 0 becomes 10.
void setSampleFont(QPlainTextEdit* sample, const QString& family, int points)
{
    QFont font(family);
    font.setPointSize(points > 0 ? points : kFallbackFontSize);
    font.setFixedPitch(true);
    sample->setFont(font);
}
} // namespace

// ---- showing ---------------------------------------------------------------------------

void TfrmOption::ShowOptions()
{
    // The click handlers at the end read check boxes to enable or grey out dependent fields, so
    // they must run after the bindings have been shown.
    for (const Binding& b : m_bindings)
        b.show();
    for (const FontChoice& font : m_fonts)
        ShowFont(font);
    m_fraShortCut->ShowShortCuts(ShortCutGroups(), [this](const QString& name) { return mainForm().Action(name); });
    chkFindClick();
    chkBeforeSourceClick();
    chkAfterSourceClick();
}

void TfrmOption::ShowFont(const FontChoice& font)
{
    // With the list's signals blocked, moving its row runs no handler connected to them; the
    // sample is set once, at the end, from the option itself.
    const QSignalBlocker quiet(font.list);
    // A name that is not installed shows as the installed font that stands in for it; the
    // option keeps its name unless another font is picked.
    const QList<QListWidgetItem*> found = font.list->findItems(ResolveFontFamily(Option.*font.name), Qt::MatchExactly);
    // Row -1 leaves the list without a current item, which StoreOptions takes as "nothing picked"
    // and so keeps the stored name.
    font.list->setCurrentRow(found.isEmpty() ? -1 : font.list->row(found.first()));
    if (!found.isEmpty())
        font.list->scrollToItem(found.first(), QAbstractItemView::PositionAtCenter);
    font.size->setValueInt(Option.*font.points);
    setSampleFont(font.sample, ResolveFontFamily(Option.*font.name), Option.*font.points);
}

// ---- control events --------------------------------------------------------------------

void TfrmOption::chkFindClick()
{
    m_chkFindAuto->setEnabled(m_chkFind->isChecked());
}

void TfrmOption::chkBeforeSourceClick()
{
    for (QWidget* w : m_beforeSource)
        w->setEnabled(m_chkBeforeSource->isChecked());
}

void TfrmOption::chkAfterSourceClick()
{
    for (QWidget* w : m_afterSource)
        w->setEnabled(m_chkAfterSource->isChecked());
}

// Changes just the family of the sample's font, so a size already tried out stays. Option gets the
// name later, in StoreOptions.
void TfrmOption::fontNameClick(const FontChoice& font)
{
    if (const QListWidgetItem* item = font.list->currentItem()) {
        QFont f = font.sample->font();
        f.setFamily(item->text());
        font.sample->setFont(f);
    }
}

// Makes the sample follow the size field. An empty field is refilled with the sample's size;
// otherwise "12" gives a sample of 12, while "0" or "abc" gives one of 10 and leaves the field as
// typed.
void TfrmOption::fontSizeExit(const FontChoice& font)
{
    if (font.size->text().trimmed().isEmpty()) {
        font.size->setValueInt(font.sample->font().pointSize());
        return;
    }
    bool isInteger = false;
    const int points = font.size->text().trimmed().toInt(&isInteger);
    QFont f = font.sample->font();
    f.setPointSize(isInteger && points > 0 ? points : kFallbackFontSize);
    font.sample->setFont(f);
}

void TfrmOption::browseFolder(TqvStrEdit* field, const QString& caption)
{
    const QString chosen = QFileDialog::getExistingDirectory(this, caption, field->text());
    // A cancelled dialog returns an empty string, and the field then keeps its folder.
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void TfrmOption::browseTemplate(TqvStrEdit* field)
{
    QString start = field->text();
    if (start.endsWith(u'/'))
        start.chop(1);
    // The shortened path is put back before the dialog opens, so it stays even on cancel:
    // "/home/a/" becomes "/home/a".
    field->setText(start);
    const QString all = u"すべてのファイル(*.*)|*.*"_s;
    // The entries of ExcelFilter come first and all files last. An empty ExcelFilter is left out
    // together with its separator, so the text never starts with a bar.
    QFileDialog dialog(this, QString(), start, FileDialogFilter(ExcelFilter.isEmpty() ? all : ExcelFilter + u'|' + all));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!start.isEmpty())
        dialog.selectFile(start);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        field->setText(dialog.selectedFiles().first());
}

void TfrmOption::browseProgram(TqvStrEdit* field)
{
    // Programs on Linux have no extension: every file is the first choice.
    QFileDialog dialog(this, QString(), field->text(),
                       FileDialogFilter(u"すべてのファイル(*.*)|*.*|実行ファイル(*.exe)|*.exe"_s));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!field->text().isEmpty())
        dialog.selectFile(field->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        field->setText(dialog.selectedFiles().first());
}

// ---- OK --------------------------------------------------------------------------------

bool TfrmOption::CheckInput()
{
    // Each name must be the object name of a TqvNumEdit inside this dialog, as the result is used
    // without a null test. Renaming a control means changing its name here too.
    const auto edit = [this](const char16_t* name) { return findChild<TqvNumEdit*>(QString::fromUtf16(name)); };
    const auto value = [&edit](const char16_t* name) { return edit(name)->ValueInt(); };
    TOptionCheckInput in;
    in.dataFontSize = value(u"txtDataFontSize");
    in.diagramFontSize = value(u"txtDiagramFontSize");
    in.gridFontSize = value(u"txtGridFontSize");
    in.defTopRecord = value(u"txtDefTopRecord");
    in.sqlTop = value(u"txtSQLTop");
    in.matrixRow = value(u"txtMatrixRow");
    in.matrixCol = value(u"txtMatrixCol");
    in.crossLevel = value(u"txtCrossLevel");
    in.idxReorganize = value(u"txtIdxReorganize");
    in.idxRebuild = value(u"txtIdxRebuild");
    in.idxReorganizeText = edit(u"txtIdxReorganize")->text();
    in.idxRebuildText = edit(u"txtIdxRebuild")->text();
    // The check gets the typed values beside the current Option, which this method leaves
    // unchanged; storing is the work of StoreOptions.
    const std::optional<TOptionCheckStop> stop = FirstOptionCheckStop(in, Option);
    if (!stop)
        return true;
    // The page is brought to the front before the message, so the user sees the field in question
    // while reading it.
    if (QWidget* page = findChild<QWidget*>(stop->page))
        m_pagOption->setCurrentWidget(page);
    const int answer = MsgBox(stop->message, MB_ICONWARNING | (stop->question ? MB_YESNO : MB_OK));
    // Yes to a question accepts the input at once. No, or a plain warning, goes on to the focus
    // step and returns false.
    if (stop->question && answer == IDYES)
        return true;
    if (QWidget* focus = findChild<QWidget*>(stop->focus))
        focus->setFocus();
    return false;
}

// Copies the controls into Option, then brings the connections, shortcuts and open object lists in
// line with it. The later steps read Option, so the bindings, fonts and folders have to be stored
// first.
void TfrmOption::StoreOptions()
{
    // The old values are kept because the bindings may overwrite them, and the steps below act on
    // the difference between old and new.
    const bool autoTranBefore = Option.AutoTran;
    const int treeSortBefore = Option.TreeSort;
    for (const Binding& b : m_bindings)
        b.store();
    for (const FontChoice& font : m_fonts) {
        if (const QListWidgetItem* item = font.list->currentItem(); item && item->isSelected())
            Option.*font.name = PickedFontName(Option.*font.name, item->text());
        Option.*font.points = font.size->ValueInt();
    }
    StoreFolders();

    if (TfrmObject* owner = OwnerForm()) {
        try {
            // Only the owner's connection is handled here. Committed is reported in the main
            // window; Kept puts the option back to its old value, so the test after this block
            // sees no change.
            const AutoTranApplied applied =
                ApplyAutoTranChange(owner->dmSQLServer()->Connection(), autoTranBefore, Option.AutoTran);
            if (applied == AutoTranApplied::Committed)
                mainForm().SetMessage(TransactionEndedText(owner->ConnectionCaption(), true));
            else if (applied == AutoTranApplied::Kept)
                Option.AutoTran = autoTranBefore;
        } catch (const DbError& e) {
            MsgBox(u"トランザクションをコミットできませんでした。\n%1"_s.arg(e.message()), MB_ICONERROR);
        }
    }
    // Runs only on a change from off to on: false before and true now starts transactions, true
    // before and true now does nothing.
    if (Option.AutoTran && !autoTranBefore)
        StartAutoTranEverywhere();

    m_fraShortCut->StoreShortCuts();
    // Runs after StoreShortCuts, when the actions already carry their new shortcuts.
    mainForm().SetShortCut();
    ApplyToObjectLists(treeSortBefore);
    setDateTimeFormats(Option.DateFormat, Option.TimeFormat);
}

// Passes each field's text with that folder's default through OptionFolderText and writes the
// result to both the field and Option, so the two agree afterwards.
void TfrmOption::StoreFolders()
{
    const TqvOption defaults = DefaultOption();
    for (const auto& [field, member] : m_folders) {
        const QString folder = OptionFolderText(field->text(), defaults.*member);
        field->setText(folder);
        Option.*member = folder;
    }
}

void TfrmOption::StartAutoTranEverywhere()
{
    // The option governs every connection: none may go on committing each statement.
    for (QMdiSubWindow* sub : mainForm().mdiArea()->subWindowList()) {
        // The cast gives null for windows of another kind; these are skipped, as are object lists
        // without an open connection.
        auto* list = qobject_cast<TfrmObject*>(sub->widget());
        if (!list || !list->dmSQLServer() || !list->dmSQLServer()->Connection().connected())
            continue;
        restartAutoTransaction(list->dmSQLServer()->Connection());
    }
    // Once after the loop is enough, since the actions belong to the main window.
    mainForm().UpdateTransactionActions();
}

// Brings each open object list in line with Option. The find panel and the selection behaviour are
// set every time, but the tree is rebuilt only if TreeSort differs from treeSortBefore.
void TfrmOption::ApplyToObjectLists(int treeSortBefore)
{
    for (QMdiSubWindow* sub : mainForm().mdiArea()->subWindowList()) {
        auto* list = qobject_cast<TfrmObject*>(sub->widget());
        if (!list)
            continue;
        // TreeSort 0 checks btnTree1, any other value btnTree2. The button is set before
        // ShowTreeTold, so the tree is shown with the new choice in place.
        if (Option.TreeSort != treeSortBefore) {
            (Option.TreeSort == 0 ? list->btnTree1() : list->btnTree2())->setChecked(true);
            list->ShowTreeTold();
        }
        list->pnlFind()->setVisible(Option.Find);
        list->lstObject()->setSelectionBehavior(Option.RowSelect ? QAbstractItemView::SelectRows
                                                                 : QAbstractItemView::SelectItems);
    }
}
