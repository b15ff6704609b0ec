#include "sqleditor/rmemo_assist.h"

#include "controls/qvmemo.h"
#include "core/qvsub_codeassist.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "sqleditor/rmemo.h"

#include <QComboBox>

void ShowConnectionCodeAssist(TqvMemo& memo, QObject* host, TfrmObject& owner, const QString& dataBase, int x, int y)
{
    // The schema costs a round trip: not for a request that shows nothing anyway.
    if (!Option.CodeAssist || memo.HasCodeAssist())
        return;
    TdmSQLServer& dm = *owner.dmSQLServer();
    const QString schema = dm.GetDefSchema();
    ShowCodeAssist(memo, host, dm.Connection(), dataBase, schema, owner.DBVer(), x, y);
}

void TfraMemo::WMCodeAssist(int x, int y)
{
    TfrmObject* owner = L_wOwnerForm;
    if (!owner || !txtSQL)
        return;
    // The SQL window runs its text in the database of its box, whatever the connection's.
    const auto* sqlWindow = qobject_cast<TfrmSQL*>(m_owner.data());
    const QString dataBase =
        sqlWindow ? sqlWindow->cmbDatabase->currentText() : owner->dmSQLServer()->DataBase();
    try {
        ShowConnectionCodeAssist(*txtSQL, m_owner ? m_owner.data() : this, *owner, dataBase, x, y);
    } catch (const DbError& e) {
        MsgBox(e.message(), MB_ICONERROR);
    }
}
