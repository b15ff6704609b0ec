#include "agent/agentform.h"

#include "controls/qvcmdbar.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "sqleditor/rmemo.h"

#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The window does not paint while it lives; painting is on again however the work ends.
class AgentPaintFreeze {
public:
    explicit AgentPaintFreeze(QWidget* w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~AgentPaintFreeze() { m_w->setUpdatesEnabled(m_was); }
    AgentPaintFreeze(const AgentPaintFreeze&) = delete;
    AgentPaintFreeze& operator=(const AgentPaintFreeze&) = delete;

private:
    QWidget* m_w;
    bool m_was;
};

} // namespace

TAgentForm::TAgentForm(TfrmObject& owner, const QString& sizeKey) : TqvForm(owner), m_sizeKey(sizeKey)
{
    m_actionTimer = new QTimer(this);
    m_actionTimer->setInterval(300);
    connect(m_actionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
    m_actionTimer->start();
}

TAgentForm::~TAgentForm() = default;

void TAgentForm::createPages(QWidget* definePage)
{
    pagObject = new TqvPageControl(this);
    pagObject->setObjectName(u"pagObject"_s);
    tabDefine = definePage;
    tabDefine->setObjectName(u"tabDefine"_s);
    pagObject->addTab(tabDefine, u"定義情報"_s);
    tabSource = new QWidget(pagObject);
    tabSource->setObjectName(u"tabSource"_s);
    auto* source = new QVBoxLayout(tabSource);
    source->setContentsMargins(0, 0, 0, 0);
    fraMemo = new TfraMemo(this);
    fraMemo->setObjectName(u"fraMemo"_s);
    source->addWidget(fraMemo);
    pagObject->addTab(tabSource, u"ソース"_s);
    pagObject->setChangeRequest([this](int index) { ChangePage(index); });
}

void TAgentForm::runAction(const std::function<void()>& action)
{
    RunUserAction(action);
    UpdateActions();
}

bool TAgentForm::pagObjectChanging()
{
    if (!Modified())
        return true;
    switch (MsgBox(u"情報が変更されています。コンパイルしますか？"_s, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        if (!RunUserAction([this] { Compile(this); }))
            return false;
        return !Modified();
    case IDNO:
        SetModified(false);
        return true;
    default:
        return false;
    }
}

void TAgentForm::pagObjectChange()
{
    {
        const AgentPaintFreeze freeze(this);
        ShowDefine(false);
    }
    if (pagObject->currentWidget() == tabSource)
        fraMemo->ShowData();
}

bool TAgentForm::ChangePage(int index)
{
    if (index == pagObject->currentIndex())
        return true;
    if (!pagObjectChanging())
        return false;
    const AgentPaintFreeze freeze(this);
    pagObject->setCurrentIndex(index);
    runAction([this] { pagObjectChange(); });
    return true;
}

void TAgentForm::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (Modified() && MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    runAction([this] { pagObjectChange(); });
}

void TAgentForm::LoadWindowSize()
{
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(m_sizeKey)))
        return;
    resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    try {
        Registry->CloseKey();
    } catch (...) {
        // reading changes nothing that would need saving
    }
}

void TAgentForm::SaveWindowSize()
{
    const QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : static_cast<const QWidget*>(this);
    if (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    if (!Registry || !Registry->OpenKey(RegistryPath(m_sizeKey), true))
        return;
    Registry->WriteInteger(u"Width"_s, width());
    Registry->WriteInteger(u"Height"_s, height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // kept in memory; the program's save at exit writes it
    }
}

void TAgentForm::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    if (m_shown || !tolCmd)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
}
