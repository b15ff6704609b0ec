// The definition window's load frame, page change and reload.
#include "objects/common/qvdefform.h"

#include "controls/qvmemo.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/paintfreeze.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/scriptenv_sql.h"
#include "sqleditor/rmemo.h"

#include <QLabel>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

void TqvDefinitionForm::LoadObject(bool drop)
{
    SetQuerySQL();
    // Whatever the load ends with, the controls hold no edit of the user's.
    struct Unmodified {
        TqvDefinitionForm& w;
        ~Unmodified()
        {
            w.SetModified(false);
            w.UpdateActions();
        }
    } unmodified{*this};
    const QScopedValueRollback loading(m_loading, true);
    const WaitCursor wait;
    lblLoadNote->clear();
    lblLoadNote->hide();
    bool found = true;
    if (!IsNew())
        RunLoadRead([&] { found = LoadDefinition(); }, LoadFailureText());
    if (!found) {
        if (SourceMode == smShow)
            MsgBox(NotFoundMessage(), MB_ICONERROR);
        throw SilentAbort();
    }
    if (!IsNew() && fraMemo && (pageActive(PageRole::Source) || SourceMode == smText))
        fillSourceEditor(drop);
    // The permission and dependency pages add to the object the window shows: one the server
    // will not read for this login leaves that page empty and says so, and the window opens.
    if (pageActive(PageRole::Grant) || pageActive(PageRole::Cross))
        LoadOptionalPart([this] { ShowPage(pagObject->currentWidget()); });
    else
        ShowPage(pagObject->currentWidget());
}

QString TqvDefinitionForm::NotFoundMessage() const
{
    return u"オブジェクトが見つからないか、参照できませんでした。"_s;
}

bool TqvDefinitionForm::ProbeDefinition()
{
    const QScopedValueRollback loading(m_loading, true);
    const WaitCursor wait;
    return LoadDefinition();
}

void TqvDefinitionForm::fillSourceEditor(bool drop)
{
    TqvMemo* editor = fraMemo->txtSQL;
    editor->setText(ScriptText(drop ? DropScript() : CreateScript()));
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setCursorPosition(0, 0);
}

bool TqvDefinitionForm::pagObjectChanging()
{
    if (!Modified())
        return true;
    switch (MsgBox(u"情報が変更されています。コンパイルしますか？"_s, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        try {
            Compile(this);
        } catch (const SilentAbort&) {
            return false;
        } catch (const std::exception& e) {
            ShowError(e, CompileFailureText());
            return false;
        }
        return !Modified();
    case IDNO:
        SetModified(false);
        return true;
    default:
        return false;
    }
}

void TqvDefinitionForm::pagObjectChange()
{
    {
        const PaintFreeze freeze(this);
        LoadObject();
    }
    UpdateActions();
    if (fraMemo && pageActive(PageRole::Source))
        fraMemo->ShowData();
}

bool TqvDefinitionForm::ChangePage(int index)
{
    if (index == pagObject->currentIndex())
        return true;
    if (!pagObjectChanging())
        return false;
    // Frozen from the change on, so the page shows only once it is filled.
    const PaintFreeze freeze(this);
    {
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagObject->setCurrentIndex(index);
    }
    runAction([this] { pagObjectChange(); });
    return true;
}

void TqvDefinitionForm::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (Modified() && MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    runAction([this] { pagObjectChange(); });
}
