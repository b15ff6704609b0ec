/*
 * Extends the search dialog with a replacement text and its history. Execute hands the caller's
 * values to a new form, lets the base's run show it, and copies the results back only if it was
 * accepted. The four action buttons differ just in the option bits they set and clear through
 * closeWith.
 */
#include "controls/hreplfm.h"

#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_gui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmEditReplace::TfrmEditReplace(QWidget* parent) : TfrmEditSearchBase(u"REPLACE"_s, parent)
{
    setWindowTitle(u"置換"_s);
    lblReplace = new QLabel(u"置換える文字列(&R):"_s, this);
    cmbReplace = new QComboBox(this);
    cmbReplace->setEditable(true);
    cmbReplace->setMaxVisibleItems(16);
    cmbReplace->setInsertPolicy(QComboBox::NoInsert);
    lblReplace->setBuddy(cmbReplace);
    m_grid->addWidget(lblReplace, 1, 0);
    m_grid->addWidget(cmbReplace, 1, 1);
    btnFindPrev->setText(u"上検索(&U)　"_s);
    btnFindNext->setText(u"下検索(&N)　"_s);
    btnReplace = new QPushButton(u"　　置換(&R)　　　"_s, this);
    btnAllReplace = new QPushButton(u"すべて置換(&A)"_s, this);
    btnReplace->setDefault(true);
    // The buttons fill column 2 from row 0 to 4, beside the two text rows; the base's option group
    // sits lower, at row 9.
    int row = 0;
    for (QPushButton* b : {btnFindPrev, btnFindNext, btnReplace, btnAllReplace, btnCancel})
        m_grid->addWidget(b, row++, 2);
    // The replacement box is made after the base's options and buttons, but is typed into
    // right after the search text.
    SetTabChain({cmbSearch, cmbReplace, chkMatchCase, chkWholeWord, chkIncludeCRLF, chkNotFindMsg, chkResearch,
                 btnFindPrev, btnFindNext, btnReplace, btnAllReplace, btnCancel});
    // The options carry over from the previous call, so each button also clears the bits of the
    // actions it does not stand for. Replace leaves sfrDown alone and so keeps the last direction,
    // while replace all always goes down.
    connect(btnFindNext, &QPushButton::clicked, this, [this] { closeWith(sfrDown, sfrReplace | sfrReplaceAll); });
    connect(btnFindPrev, &QPushButton::clicked, this, [this] { closeWith(0, sfrReplace | sfrReplaceAll | sfrDown); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { closeWith(sfrReplace, sfrReplaceAll); });
    connect(btnAllReplace, &QPushButton::clicked, this, [this] { closeWith(sfrReplaceAll | sfrDown, sfrReplace); });
}

void TfrmEditReplace::LoadSettings()
{
    TfrmEditSearchBase::LoadSettings();
    showHistory(cmbReplace, readHistory(key(u"ReplaceItems"_s)), L_sReplaceText);
}

void TfrmEditReplace::SaveSettings()
{
    TfrmEditSearchBase::SaveSettings();
    writeHistory(key(u"ReplaceItems"_s), items(cmbReplace));
}

void TfrmEditReplace::StoreInput()
{
    // Unlike the search text, an empty replacement is a valid input and is stored; it is merely
    // kept out of the history.
    L_sReplaceText = cmbReplace->currentText();
    if (!L_sReplaceText.isEmpty()) {
        QStringList history = items(cmbReplace);
        AddToHistory(history, L_sReplaceText);
        showHistory(cmbReplace, history, L_sReplaceText);
    }
    // The base comes last because it calls SaveSettings, which writes the history just put into
    // the box.
    TfrmEditSearchBase::StoreInput();
}

TSearchOptions TfrmEditReplace::GetSearchOptions() const
{
    return TfrmEditSearchBase::GetSearchOptions() | sfrReplaceConfirm;
}

bool TfrmEditReplace::Execute(QString& io_sSearchText, QString& io_sReplaceValue, TSearchOptions& io_wSearchOptions,
                              bool& io_bNotFindMsg, bool& io_bResearch)
{
    auto* form = new TfrmEditReplace(dialogParent());
    // Set before run, since LoadSettings puts this text into the box when the dialog is shown.
    form->L_sReplaceText = io_sReplaceValue;
    const auto dlg = run(form, io_sSearchText, io_wSearchOptions, io_bNotFindMsg, io_bResearch);
    if (!dlg)
        return false;
    io_sSearchText = dlg->L_sSearchText;
    // The cast holds because run returns the form it was given.
    io_sReplaceValue = static_cast<const TfrmEditReplace&>(*dlg).L_sReplaceText;
    io_wSearchOptions = dlg->GetSearchOptions();
    io_bNotFindMsg = dlg->L_bNotFindMsg;
    io_bResearch = dlg->L_bResearch;
    return true;
}
