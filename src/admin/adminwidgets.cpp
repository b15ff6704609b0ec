/*
 * Builds the parts that server-level windows have in common, and opens and closes those windows. A
 * window first makes its command bar with the connection box, directly through AddConnectionPanel
 * or within BuildServerWindowFrame; the box has no entries until OpenServerWindow has it filled.
 * OpenNewServerWindow wraps that step for a fresh window and deletes the window when it cannot be
 * bound. Widgets get their parent as they are made, so Qt deletes them with it.
 */
#include "admin/adminwidgets.h"

#include "controls/qvcmdbar.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "sqleditor/connboxes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A validator may change the text it is handed and the edit takes over the result; as the answer
// is always Acceptable, no input is refused.
class UpperCaseText final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QButtonGroup* AdminRadioGroup(QGroupBox* box, const QStringList& items, int columns)
{
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    // Rounded up, so the last column may be shorter: 5 items in 2 columns give (5 + 1) / 2 = 3
    // rows, and item 3 lands in row 0 of column 1.
    const int rows = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    // Id 0 is the first item; items must hold at least one, as an empty group has no button to
    // return.
    group->button(0)->setChecked(true);
    return group;
}

TqvStrEdit* UpperCaseEdit(QWidget* parent, const QString& name)
{
    auto* edit = new TqvStrEdit(parent);
    edit->setObjectName(name);
    // setValidator takes no ownership, so the edit is made the validator's parent.
    edit->setValidator(new UpperCaseText(edit));
    return edit;
}

QComboBox* AddConnectionPanel(TqvCommandBar& bar)
{
    auto* panel = new QWidget(&bar);
    panel->setObjectName(u"pnlConnection"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    auto* label = new QLabel(u"接続"_s, panel);
    label->setObjectName(u"lblConnection"_s);
    auto* box = new QComboBox(panel);
    box->setObjectName(u"cmbConnection"_s);
    box->setMinimumWidth(330);
    row->addWidget(label);
    row->addWidget(box);
    bar.addWidget(panel);
    return box;
}

ServerWindowFrame BuildServerWindowFrame(TqvForm& window, QAction* exec, QAction* exit, const QString& pagesName,
                                         QWidget* select, QWidget* option)
{
    ServerWindowFrame frame;
    auto* root = new QVBoxLayout(&window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    frame.bar = new TqvCommandBar(&window);
    frame.bar->setObjectName(u"tolCmd"_s);
    frame.bar->addAction(exec);
    frame.bar->addAction(exit);
    frame.connection = AddConnectionPanel(*frame.bar);
    root->addWidget(frame.bar);
    frame.pages = new QTabWidget(&window);
    frame.pages->setObjectName(pagesName);
    frame.pages->addTab(select, u"選択"_s);
    frame.pages->addTab(option, u"オプション"_s);
    root->addWidget(frame.pages, 1);
    return frame;
}

TfrmObject* OpenServerWindow(TqvForm& window, ServerWindowConnections& connections, int image, const QString& key,
                             const TfrmObject& opener)
{
    window.CreateTaskButton();
    window.SetObjectIcon(image);
    window.setWindowTitle(key);
    window.SetTaskCaption(opener.GetConnectInfo(QString(), QString(), false));
    return connections.Fill(&opener);
}

// Owns window until it returns normally: both failure paths delete it, so the caller must not use
// it after an exception. caption is read after the delete and must not live in the window.
TfrmObject& OpenNewServerWindow(TqvForm* window, ServerWindowConnections& connections, int image, const QString& key,
                                const TfrmObject& opener, const QString& caption)
{
    TfrmObject* owner = nullptr;
    try {
        owner = OpenServerWindow(*window, connections, image, key, opener);
    } catch (...) {
        delete window;
        throw;
    }
    if (!owner) {
        delete window;
        // Every connection window has an entry: only the filter, which leaves Azure out, drops one.
        MsgBox(u"Azure SQL Database の接続では"_s + caption + u"を使用できません。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    return *owner;
}

QToolButton* GridRowButton(TqvForm& window, QWidget* parent, const QString& name, const QString& hint, int image)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(window.mainForm().imgMain().icon(image));
    button->setToolTip(hint);
    return button;
}

void CloseServerWindow(TqvForm& window)
{
    // Closing the MDI frame passes the close on to the window inside; without a frame the window
    // closes itself.
    if (QMdiSubWindow* sub = window.subWindow())
        sub->close();
    else
        window.close();
}

TfrmObject* OpenerConnection(QWidget* current)
{
    // An object list window is the connection itself, so it is tested before the general form,
    // which is asked for its owner. A null current fails both casts and ends in nullptr.
    if (auto* owner = dynamic_cast<TfrmObject*>(current))
        return owner;
    if (auto* form = dynamic_cast<TqvForm*>(current))
        return form->OwnerForm();
    return nullptr;
}
