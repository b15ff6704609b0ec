/*
 * Keeps combo boxes of connections in step with a parallel vector of guarded window pointers, so
 * that a box index leads to a connection window. CopyConnectionBox fills both together, and the
 * selection helpers translate between index and window, with -1 or nullptr for no match.
 * ServerWindowConnections ties such a box to a form: Fill binds the form at the start, a choice by
 * the user rebinds it, and DBChange refills the box or lets the form go.
 */
#include "sqleditor/connboxes.h"

#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

QWidget* CreateConnectionPanel(QWidget* parent, QComboBox*& cmbDBName, QComboBox*& cmbDatabase)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(u"pnlName"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    const auto box = [panel](const QString& name, int letters) {
        auto* combo = new QComboBox(panel);
        combo->setObjectName(name);
        combo->setMinimumContentsLength(letters);
        // The width comes from the letter count, so a long server or database name does not widen
        // the panel.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return combo;
    };
    cmbDBName = box(u"cmbDBName"_s, 24);
    cmbDatabase = box(u"cmbDatabase"_s, 16);
    row->addWidget(new QLabel(u"接続"_s, panel));
    row->addWidget(cmbDBName);
    row->addWidget(new QLabel(u"データベース"_s, panel));
    row->addWidget(cmbDatabase);
    return panel;
}

bool NoAzure(const TfrmObject& form)
{
    return !form.IsAzure();
}

void CopyConnectionBox(const TfrmMain& main, QComboBox* box, ConnectionForms& forms, ConnectionFilter filter)
{
    const QComboBox* mainBox = main.cmbDBName();
    // Adding the first item to an empty box makes it current. Entry 0 is therefore selected after
    // the copy, and callers set the index they want afterwards.
    const QSignalBlocker quiet(box);
    box->clear();
    forms.clear();
    for (int i = 0; i < mainBox->count(); ++i) {
        QWidget* form = main.ConnectionFormAt(i);
        if (filter) {
            const auto* window = qobject_cast<const TfrmObject*>(form);
            // With a filter, an entry whose window is gone or is no TfrmObject is left out;
            // without one it is listed all the same.
            if (!window || !filter(*window))
                continue;
        }
        // Text and window are added as a pair. If the filter drops B from A, B, C, then C is entry
        // 1 in both the box and forms.
        box->addItem(mainBox->itemText(i));
        forms.emplace_back(form);
    }
}

namespace {

int entryOf(const ConnectionForms& forms, const QWidget* form)
{
    const auto at = std::find(forms.begin(), forms.end(), form);
    // A closed window leaves a null pointer in forms, which a null form would match; the test on
    // form makes that -1.
    return form && at != forms.end() ? int(at - forms.begin()) : -1;
}

} // namespace

void SelectOwnerEntry(QComboBox* box, const ConnectionForms& forms, const TfrmObject& owner)
{
    box->setCurrentIndex(entryOf(forms, &owner));
}

TfrmObject* SelectedConnection(const QComboBox* box, const ConnectionForms& forms)
{
    const int index = box->currentIndex();
    return index >= 0 && index < int(forms.size()) ? qobject_cast<TfrmObject*>(forms[size_t(index)].data()) : nullptr;
}

bool FillDatabaseBox(QComboBox* box, TfrmObject& owner)
{
    QStringList databases;
    bool read = true;
    try {
        owner.GetDatabase(databases);
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"データベース一覧を読み込めませんでした。"_s), MB_ICONERROR);
        read = false;
    }
    box->clear();
    box->addItems(databases);
    // A current database that is not in the list gives -1, so nothing is selected.
    box->setCurrentIndex(databases.indexOf(owner.g_DataBase));
    box->setEnabled(!owner.IsAzure());
    return read;
}

bool KeepConnectionEntry(const TfrmMain& main, QComboBox* box, ConnectionForms& forms, ConnectionFilter filter)
{
    // Taken before the copy clears forms, and held as a window because positions shift: when A
    // goes from A, B, C, the selected C moves from 2 to 1.
    const QPointer<QWidget> remembered = SelectedConnection(box, forms);
    CopyConnectionBox(main, box, forms, filter);
    const int index = entryOf(forms, remembered.data());
    box->setCurrentIndex(index);
    return index >= 0;
}

QString ServerWindowKey(const QString& caption, const TfrmObject& form)
{
    const TdmSQLServer& dm = *form.dmSQLServer();
    return caption + u" - "_s + dm.Login() + u" @ "_s + dm.Server() + u'.' + dm.DataBase() + form.ConnectionSuffix();
}

QString ServerWindowCaption(const QString& caption, const TfrmObject& form)
{
    return caption + u" - "_s + form.ConnectionCaption();
}

// ---- ServerWindowConnections ----------------------------------------------------------------

ServerWindowConnections::ServerWindowConnections(TqvForm& form, QComboBox* box, ConnectionFilter filter)
    : QObject(box), m_form(form), m_box(box), m_filter(filter)
{
    // Qt emits activated for the user's choices only, so setting the index in Fill or DBChange
    // does not run choose().
    connect(box, &QComboBox::activated, this, [this] { choose(); });
}

TfrmObject* ServerWindowConnections::Fill(const TfrmObject* owner)
{
    CopyConnectionBox(m_form.mainForm(), m_box, m_forms, m_filter);
    const QSignalBlocker quiet(m_box);
    // Undoes the copy's selection of entry 0, which would otherwise bind the form to the first
    // connection when owner is null.
    m_box->setCurrentIndex(-1);
    if (owner)
        SelectOwnerEntry(m_box, m_forms, *owner);
    TfrmObject* selected = Selected();
    m_form.SetOwnerForm(selected);
    return selected;
}

TfrmObject* ServerWindowConnections::Selected() const
{
    return SelectedConnection(m_box, m_forms);
}

void ServerWindowConnections::choose()
{
    TfrmObject* owner = Selected();
    // Picking the current entry again also emits activated; nothing is rebound then.
    if (!owner || owner == m_form.OwnerForm())
        return;
    m_form.SetOwnerForm(owner);
    emit connectionChosen(owner);
}

bool ServerWindowConnections::DBChange()
{
    if (KeepConnectionEntry(m_form.mainForm(), m_box, m_forms, m_filter))
        return true;
    // The queries leave the connection now, before it goes; the window closes later, as the
    // broadcast that got here is still walking the child windows.
    m_form.SetOwnerForm(nullptr);
    // With the form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, &m_form, [form = &m_form] {
        if (QMdiSubWindow* sub = form->subWindow())
            sub->close();
        else
            form->close();
    });
    return false;
}
