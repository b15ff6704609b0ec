#include "shell/qvforms.h"

#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/shell_sql.h"
#include "shell/taskbutton.h"
#include "shell/typededits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TfrmObject* currentConnectionWindow(const TfrmMain& main)
{
    return qobject_cast<TfrmObject*>(main.CurrentForm());
}

// The width a list's columns take at their set widths: a column that fills what is left (a
// stretched one) counts with its least width, as it has no width of its own.
int columnsWidth(const QHeaderView& header)
{
    int lastShown = -1;
    for (int i = header.count() - 1; i >= 0 && lastShown < 0; --i) {
        if (!header.isSectionHidden(header.logicalIndex(i)))
            lastShown = header.logicalIndex(i);
    }
    int width = 0;
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        const bool stretched = header.sectionResizeMode(i) == QHeaderView::Stretch
                            || (header.stretchLastSection() && i == lastShown);
        width += stretched ? header.minimumSectionSize() : header.sectionSize(i);
    }
    return width;
}

// The width the list needs to show its columns whole: with its frame, its row header and a
// vertical scroll bar (rows that arrive later bring one).
int listWidthNeeded(const QAbstractItemView& list)
{
    const QHeaderView* header = nullptr;
    int rowHeader = 0;
    if (const auto* tree = qobject_cast<const QTreeView*>(&list)) {
        header = tree->header();
    } else if (const auto* table = qobject_cast<const QTableView*>(&list)) {
        header = table->horizontalHeader();
        if (table->verticalHeader()->isVisible())
            rowHeader = table->verticalHeader()->width();
    }
    if (!header || !header->isVisible() || header->count() == 0)
        return 0;
    const int scrollBar = list.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                            ? 0
                            : list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    return columnsWidth(*header) + rowHeader + scrollBar + 2 * list.frameWidth();
}

bool isPageKey(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)
        && key->modifiers().testFlag(Qt::ControlModifier);
}

} // namespace

int WidthShortfall(const QWidget& form)
{
    int shortfall = 0;
    for (const QToolBar* bar : form.findChildren<QToolBar*>()) {
        if (bar->isVisible())
            shortfall = std::max(shortfall, bar->sizeHint().width() - bar->width());
    }
    for (const TqvCommandBar* bar : form.findChildren<TqvCommandBar*>()) {
        if (bar->isVisible() && !bar->wrapable())
            shortfall = std::max(shortfall, bar->sizeHint().width() - bar->width());
    }
    for (const QAbstractItemView* list : form.findChildren<QAbstractItemView*>()) {
        if (list->isVisible())
            shortfall = std::max(shortfall, listWidthNeeded(*list) - list->width());
    }
    return shortfall;
}

TqvForm::TqvForm(TfrmObject& AOwner) : TqvForm(AOwner.mainForm(), &AOwner) {}

TqvForm::TqvForm(TfrmMain& AOwner) : TqvForm(AOwner, currentConnectionWindow(AOwner)) {}

TqvForm::TqvForm(TqvForm* AOwner) : TqvForm(AOwner->m_main, AOwner->OwnerForm()) {}

TqvForm::TqvForm(TfrmMain& main, TfrmObject* owner)
    : m_main(main), FOwnerForm(owner), FUseLowerName(Option.UseLowerName)
{
    // A closed window frees itself, whatever its descendant decides when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Like a form that previews keys: the window sees them before its focused control.
    qApp->installEventFilter(this);
}

TqvForm::~TqvForm()
{
    qApp->removeEventFilter(this);
    // Frames die after this body, while the base class deletes its children: their
    // registrations must not call back into a window that is already gone.
    for (const RegisteredQuery& r : m_queries)
        disconnect(r.watch);
    delete m_taskAction;
}

void TqvForm::FormCreate()
{
    if (m_created)
        return;
    m_created = true;
    const QSize designed = size();
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* memo = qobject_cast<TqvMemo*>(child))
            ApplyOptionFont(memo);
        if (auto* combo = qobject_cast<TqvComboBox*>(child); combo && Option.UseLowerName)
            combo->setCharCase(TEditCharCase::ecNormal);
        if (auto* pages = qobject_cast<QTabWidget*>(child); pages && !FPageControl)
            FPageControl = pages;
    }
    LoadWindowSize();
    m_sizeStored = size() != designed;
}

QMdiSubWindow* TqvForm::subWindow() const
{
    return m_sub;
}

QTabWidget* TqvForm::PageControl() const
{
    return FPageControl;
}

void TqvForm::ShowChild()
{
    FormCreate();
    const bool entering = !m_sub;
    if (entering) {
        m_openSize = size();
        QMdiArea* area = m_main.mdiArea();
        m_sub = area->addSubWindow(this);
        m_sub->setWindowIcon(windowIcon());
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub == m_sub)
                FormActivate();
        });
    }
    m_main.ShowChildWindow(m_sub);
    if (entering)
        fitOpeningSize();
}

void TqvForm::fitOpeningSize()
{
    // Shown, so the layouts have placed every control and the frame's borders are known.
    if (!m_sub || m_sub->isMaximized() || m_sub->isMinimized())
        return;
    // An area not shown yet has no size of its own to bound the window by.
    const QMdiArea* area = m_sub->mdiArea();
    const QSize room = area->isVisible() ? area->viewport()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize frame = m_sub->size() - size();
    QSize client = m_openSize;
    const auto apply = [&] { m_sub->resize((client + frame).boundedTo(room).expandedTo(m_sub->minimumSizeHint())); };
    apply();
    // Widening one control can leave another short (panes share the width): measured
    // again until all fit or the area is full.
    for (int pass = 0; !m_sizeStored && pass < 4 && m_sub->width() < room.width(); ++pass) {
        const int more = WidthShortfall(*this);
        if (more <= 0)
            break;
        client.rwidth() = width() + more;
        apply();
    }
    // Placed before it grew: moved back inside the area where it now reaches past it.
    QRect placed = m_sub->geometry();
    placed.moveRight(std::min(placed.right(), room.width() - 1));
    placed.moveBottom(std::min(placed.bottom(), room.height() - 1));
    placed.moveTopLeft(QPoint(std::max(0, placed.left()), std::max(0, placed.top())));
    m_sub->move(placed.topLeft());
}

// ---- owner and queries -------------------------------------------------------------------

void TqvForm::SetOwnerForm(TfrmObject* Value)
{
    if (Value == FOwnerForm.data())
        return;
    FOwnerForm = Value;
    for (const RegisteredQuery& r : m_queries)
        bindQuery(*r.query);
}

void TqvForm::bindQuery(Query& query) const
{
    TdmSQLServer* dm = FOwnerForm ? FOwnerForm->dmSQLServer() : nullptr;
    // Closed first: rows fetched on the old session must not be edited on the new one.
    query.close();
    query.setConnection(dm ? &dm->Connection() : nullptr);
}

void TqvForm::RegisterQuery(Query& query, QObject* holder)
{
    RegisteredQuery r{&query, holder ? holder : this, {}};
    if (r.holder != this) {
        r.watch = connect(r.holder, &QObject::destroyed, this, [this](QObject* gone) { unregisterHolder(gone); });
    }
    m_queries.push_back(r);
    bindQuery(query);
}

void TqvForm::unregisterHolder(QObject* holder)
{
    std::erase_if(m_queries, [holder](const RegisteredQuery& r) { return r.holder == holder; });
}

// ---- state -------------------------------------------------------------------------------

void TqvForm::SetObjType(int Value)
{
    if (Value == FObjType)
        return;
    FObjType = Value;
    SetObjectIcon(Value);
}

void TqvForm::SetIsNew(bool Value)
{
    FIsNew = Value;
    ChangedIsNew();
}

void TqvForm::SetObjectIcon(int ImageIndex)
{
    const QIcon icon = m_main.imgMain().icon(ImageIndex);
    setWindowIcon(icon);
    if (m_sub)
        m_sub->setWindowIcon(icon);
    if (QToolButton* button = FTaskButton())
        button->setIcon(icon);
}

// ---- task button -------------------------------------------------------------------------

void TqvForm::CreateTaskButton()
{
    if (!m_taskAction)
        ::CreateTaskButton(m_main, this, FObjType, m_taskAction);
}

QToolButton* TqvForm::FTaskButton() const
{
    auto* action = qobject_cast<QWidgetAction*>(m_taskAction.data());
    return action ? qobject_cast<QToolButton*>(action->defaultWidget()) : nullptr;
}

QString TqvForm::TaskCaption() const
{
    const QToolButton* button = FTaskButton();
    return button ? button->text() : QString();
}

void TqvForm::SetTaskCaption(const QString& Value)
{
    if (QToolButton* button = FTaskButton())
        button->setText(TaskButtonCaption(Value, 12));
}

// ---- activation and closing --------------------------------------------------------------

void TqvForm::FormActivate()
{
    if (FOwnerForm) {
        // The owner's own entry: another logon with the same label has an entry too.
        m_main.SelectConnection(FOwnerForm);
        m_main.MenuUpdate();
    }
    if (QToolButton* button = FTaskButton())
        button->setChecked(true);
}

bool TqvForm::CloseQuery()
{
    bool result = FormCloseQuery();
    if (FModified) {
        switch (MsgBox(u"情報が変更されています。コンパイルしますか？"_s, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDCANCEL:
            result = false;
            break;
        case IDYES:
            FCompileTaken = false;
            try {
                Compile(this);
            } catch (const SilentAbort&) {
                // Told where it happened: a compile refused, or a read after a compile taken.
                result = result && FCompileTaken;
            }
            // A compile that failed or was stopped leaves the changes unsaved; one the server
            // took closes the window as asked, whether or not the window could read it back.
            if (FModified && !FCompileTaken)
                result = false;
            break;
        default:
            break;
        }
    }
    if (result)
        SaveWindowSize();
    return result;
}

bool TqvForm::closeAlone()
{
    // The edits being typed in the window's grids are asked about first and written or
    // dropped last, once every question of the close is answered: a Cancel at any box finds
    // them typed and nothing sent.
    TypedEdits typed = TypedEdits::In(*this);
    const QString label = FOwnerForm ? FOwnerForm->ConnectionCaption() : QString();
    bool write = false;
    if (!typed.empty()) {
        QString text = u"このウィンドウには入力中の変更があります。\n"_s + typed.list();
        // Written into an open transaction, the edits are not kept until it is committed.
        if (FOwnerForm && FOwnerForm->dmSQLServer()) {
            ::Connection& connection = FOwnerForm->dmSQLServer()->Connection();
            try {
                if (connection.connected() && connection.serverTransaction().count > 0)
                    text += u"\n\n%1 にはトランザクションが開いています。書き込んだ変更は、"
                            "コミットするまで確定しません。"_s.arg(label);
            } catch (const DbError& e) {
                // A session the network or the server dropped can write nothing: the question
                // offers only to close without the edits, or to stay. A session that cannot
                // be asked otherwise tells why when the edits are written.
                if (connection.lostBy(e))
                    return askCloseLost(typed, label, e.message());
            }
        }
        text += u"\n\nはい: 書き込んで閉じる　いいえ: 破棄して閉じる　キャンセル: 閉じない"_s;
        const int answer = MsgBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer != IDYES && answer != IDNO)
            return false;
        write = answer == IDYES;
    }
    if (!AskCloseQuery(*this))
        return false;
    if (write)
        return typed.write(label, u"ウィンドウを閉じるのを中止しました。"_s);
    typed.drop();
    return true;
}

bool TqvForm::askCloseLost(TypedEdits& typed, const QString& label, const QString& why)
{
    const QString text = u"%1 への接続が失われています。この接続では書き込みができないため、"
                         "このウィンドウの次の入力中の変更は書き込めません。閉じると失われます:\n%2\n\n%3"
                         "\n\nOK: 閉じる　キャンセル: 閉じない"_s.arg(label, typed.list(), why);
    if (MsgBox(text, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK || !AskCloseQuery(*this))
        return false;
    typed.drop();
    return true;
}

void TqvForm::closeEvent(QCloseEvent* event)
{
    // At shut-down the main window has asked every window already. A failure while the close
    // lists the edits being typed or asks (a cell holding text it refuses) stops it, told:
    // the window stays as it was and nothing is sent.
    if (!m_main.ShuttingDown()
        && !RunCloseStep([this] { return closeAlone(); }, u"ウィンドウを閉じるのを中止しました。"_s)) {
        event->ignore();
        return;
    }
    event->accept();
    ReleaseForClose();
    // A window that closes itself leaves its frame in the area, empty and still active:
    // closing the frame too lets the area activate the next window (the frame's own close
    // lands here first and is not repeated).
    if (m_sub)
        m_sub->close();
}

// ---- keys --------------------------------------------------------------------------------

bool TqvForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || (target != this && !isAncestorOf(target)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so no application shortcut takes the key before its key press.
        if (!isPageKey(key))
            return false;
        event->accept();
        return true;
    }
    return type == QEvent::KeyPress ? FormKeyDown(key) : FormKeyUp(key);
}

namespace {
TqvMemo* focusedFormMemo()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* memo = qobject_cast<TqvMemo*>(w))
            return memo;
        if (w->isWindow())
            break;
    }
    return nullptr;
}
} // namespace

bool TqvForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        if (TqvMemo* memo = focusedFormMemo())
            memo->SetKeyDownAltKey(true);
        return false;
    }
    if (!isPageKey(event))
        return false;
    selectAdjacentPage(event->key() == Qt::Key_PageUp ? -1 : 1);
    return true;
}

bool TqvForm::FormKeyUp(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        if (TqvMemo* memo = focusedFormMemo())
            memo->SetKeyDownAltKey(false);
    }
    return false;
}

bool TqvForm::selectAdjacentPage(int step)
{
    if (!FPageControl || FPageControl->count() <= 1)
        return false;
    FPageControl->setFocus();
    const int next = FPageControl->currentIndex() + step;
    if (next < 0 || next >= FPageControl->count())
        return false;
    FPageControl->setCurrentIndex(next);
    return true;
}

// ---- name prefixes -----------------------------------------------------------------------

NamePrefixContext TqvForm::namePrefixContext() const
{
    bool azure = false;
    QString schema;
    QString database;
    if (FOwnerForm) {
        azure = FOwnerForm->IsAzure();
        schema = FOwnerForm->GetCurrentSchema();
        if (const TdmSQLServer* dm = FOwnerForm->dmSQLServer())
            database = dm->DataBase();
    }
    return PrefixContextOf(SourceMode, ScriptOption, azure, schema, database, Option.UseLowerName);
}

QString TqvForm::GetSchemaPrefix(const QString& Schema) const
{
    return GetSchemaPrefixEx(Schema, Schema);
}

QString TqvForm::GetSchemaPrefixEx(const QString& Schema, const QString& CompareName) const
{
    return SchemaPrefix(Schema, CompareName, namePrefixContext());
}

QString TqvForm::GetDatabasePrefix(const QString& Database) const
{
    return GetDatabasePrefixEx(Database, Database);
}

QString TqvForm::GetDatabasePrefixEx(const QString& Database, const QString& CompareName) const
{
    return DatabasePrefix(Database, CompareName, namePrefixContext());
}

QString TqvForm::GetNamePrefix(const QString& Name) const
{
    return NamePrefix(Name);
}

void ShowModalForm(TqvForm& window)
{
    QEventLoop loop;
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.activateWindow();
    loop.exec();
}
