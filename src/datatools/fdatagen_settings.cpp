// The generator's settings document as the window uses it: written before every run and
// trial, offered back once at the first activation, and every row refreshed through the panel
// afterwards so that each entry holds only what its column is offered.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_doc_model.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fddlpreview.h"
#include "shell/fobject.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

QString TfrmDataGenerate::SettingsPath() const
{
    return DataGenSettingsPath(AppDataDir + u"DATAGEN/"_s, FOwner.dmSQLServer()->Server(), cmbDatabase->currentText(),
                               cmbSchema->currentText(), txtName->text());
}

void TfrmDataGenerate::SaveSettings()
{
    DataGenSettings s;
    s.window.mode = rdoMaster->isChecked() ? 1 : rdoUpdate->isChecked() ? 2 : 0;
    s.window.count = txtCount->ValueInt();
    s.window.masterDatabase = cmbMasterDatabase->currentText();
    s.window.masterOwner = cmbMasterSchema->currentText();
    s.window.masterTable = cmbMasterTable->currentText();
    s.window.countFrom = txtCountFrom->ValueInt();
    s.window.countTo = txtCountTo->ValueInt();
    s.window.where = txtWhere->text().isEmpty() ? QStringList() : MemoLines(*txtWhere);
    s.columns = m_columns;
    try {
        saveDataGenDocument(SettingsPath(), s);
    } catch (const TextFileError& e) {
        // The run goes on: the document only serves the next opening's offer, and the last
        // one written stays whole. The user learns that this run's settings were not kept.
        MsgBox(ErrorMessage(e, u"設定値を保存できませんでした。"_s), MB_ICONWARNING);
    }
}

void TfrmDataGenerate::applyWindowSettings(const DataGenWindowSettings& w)
{
    QRadioButton* mode = w.mode == 0 ? rdoNormal : w.mode == 1 ? rdoMaster : w.mode == 2 ? rdoUpdate : nullptr;
    if (mode && !mode->isChecked()) {
        mode->setChecked(true);
        rdoNormalClick();
    }
    txtCount->setValueInt(w.count);
    cmbMasterDatabase->setEditText(w.masterDatabase);
    cmbMasterSchema->setEditText(w.masterOwner);
    cmbMasterTable->setEditText(w.masterTable);
    txtCountFrom->setValueInt(w.countFrom);
    txtCountTo->setValueInt(w.countTo);
    txtWhere->setText(w.where.join(u"\r\n"_s));
}

void TfrmDataGenerate::LoadSettings()
{
    const QString path = SettingsPath();
    bool read = false;
    if (QFileInfo::exists(path) && MsgBox(u"前回の設定値を読み込みますか？"_s, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        read = true;
        QByteArray bytes;
        try {
            bytes = readFileBytes(path);
        } catch (const TextFileError&) {
            // reading reports nothing: an unreadable document leaves the columns as loaded
        }
        for (const DataGenDocPart& part : readDataGenDocument(bytes, m_columns)) {
            applyWindowSettings(part.window);
            try {
                cmbMasterTableSelect(false);
            } catch (const std::exception&) {
                // a parent that cannot be looked up ends the reading where it is, silently
                break;
            }
            m_columns = part.columns;
        }
    }
    if (!read) {
        QStringList parentColumns;
        for (int i = 0; i < cmbColumn->count(); ++i)
            parentColumns << cmbColumn->itemText(i);
        SetDefaultSetTypes(m_columns, m_keys, rdoMaster->isChecked(), parentColumns, m_clock());
    }
    // the panel normalises each entry: what its column is not offered goes back to 未指定
    for (int i = lstColumn->count() - 1; i >= 0; --i) {
        const bool same = lstColumn->Selected() == i;
        lstColumn->selectOnly(i);
        if (same)
            lstColumnSelectItem(i);
        ShowColumnSetting();
        StoreColumnSetting();
    }
}

void TfrmDataGenerate::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    LoadSettings();
    rdoNormalClick();
}

bool TfrmDataGenerate::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !m_activated)
        RunCommand([this] { FormActivate(); });
    return TqvForm::event(e);
}
