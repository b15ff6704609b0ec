/*
 * Connects a monitor window to the connection window that owns it, then fills and paints its
 * lists. InstallMonitor registers two ways in, and both end in the same create function.
 * StartMonitor and RetargetMonitor then follow one order: database box, captions, list, with the
 * list loaded only if the database names could be read. A query's records move out of the query
 * into the list's row model, which makes cell texts on demand. The delegate asks for the owner's
 * session id at each paint, so colours follow the form's current owner without being set again.
 */
#include "agent/monitorlist.h"

#include "agent/fsession_sql.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_error.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "sqleditor/connboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMonitorCellMargin = 5;

} // namespace

TfrmObject* MonitorOwnerOf(QWidget* current)
{
    // The window itself is tried first, and only a window that is no TfrmObject is asked for its
    // owner. A null current fails both casts and gives nullptr.
    auto* owner = dynamic_cast<TfrmObject*>(current);
    if (!owner) {
        if (auto* form = dynamic_cast<TqvForm*>(current))
            owner = form->OwnerForm();
    }
    return owner && !owner->IsAzure() ? owner : nullptr;
}

QAction* MonitorAction(TqvForm& form, const QString& name, const QString& caption, const QString& hint, int image)
{
    auto* a = new QAction(form.mainForm().imgButton().icon(image), caption, &form);
    a->setObjectName(name);
    // A hint without "|" gives bar = -1: left(-1) returns the whole text and mid(0) does too, so
    // both tips show the full hint.
    const qsizetype bar = hint.indexOf(u'|');
    a->setToolTip(hint.left(bar));
    a->setStatusTip(hint.mid(bar + 1));
    return a;
}

void ApplyMonitorCaptions(TqvForm& form, const QString& caption)
{
    const TfrmObject* owner = form.OwnerForm();
    // Without an owner there is no connection to name, so the title is the bare caption and the
    // task caption stays as it was.
    if (!owner) {
        form.setWindowTitle(caption);
        return;
    }
    form.setWindowTitle(ServerWindowCaption(caption, *owner));
    form.SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
}

void CloseMonitor(TqvForm& form)
{
    if (QMdiSubWindow* sub = form.subWindow())
        sub->close();
    else
        form.close();
}

void InstallMonitor(TfrmMain& main, const QString& opener, const QString& treeCommand, MonitorCreate create)
{
    // The empty database name asks for every database, the case StartMonitor hands to
    // allDatabases. Both lambdas copy create, a plain function pointer, so they stay valid after
    // this function returns.
    main.SetWindowOpener(opener, [create](QWidget* current) {
        if (TfrmObject* owner = MonitorOwnerOf(current))
            create(*owner, QString());
    });
    TfrmObject::SetTreeCommand(treeCommand, [create](TfrmObject& window, const QString& database) {
        if (!window.IsAzure())
            create(window, database);
    });
}

void StartMonitor(TqvForm& form, QComboBox* databaseBox, const QString& database, const QString& caption,
                  const std::function<void()>& allDatabases)
{
    if (database.isEmpty()) {
        allDatabases();
        return;
    }
    const bool listed = FillMonitorDatabaseBox(databaseBox, form.OwnerForm());
    // The box must be filled before the search. A name it lacks gives -1 from findText, which
    // leaves the box with no choice instead of the first entry.
    databaseBox->setCurrentIndex(databaseBox->findText(database.trimmed(), Qt::MatchExactly));
    ApplyMonitorCaptions(form, caption);
    if (listed)
        form.Reload(&form);
}

void RetargetMonitor(TqvForm& form, QComboBox* databaseBox, TqvListView& list, const QString& caption,
                     QObject* sender)
{
    const bool listed = FillMonitorDatabaseBox(databaseBox, form.OwnerForm());
    ApplyMonitorCaptions(form, caption);
    if (listed)
        form.Reload(sender);
    else
        list.clear();
}

TqvListView* CreateStatementPane(TqvForm& form, QWidget* parent, QMenu*& popup)
{
    auto* pane = new TqvListView(parent);
    pane->setObjectName(u"lstCursor"_s);
    pane->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pane->setColumns({{u"最後に実行したSQL"_s, 400}});
    pane->header()->setStretchLastSection(true);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    popup = new QMenu(pane);
    popup->setObjectName(u"popCursor"_s);
    if (QAction* copy = form.mainForm().Action(u"actEditCopy"_s))
        popup->addAction(copy);
    // The popup is the context object, so the connection ends with it. The position arrives in
    // viewport coordinates, hence the mapping through the viewport and not the pane.
    QObject::connect(pane, &QWidget::customContextMenuRequested, popup,
                     [pane, popup](const QPoint& at) { popup->popup(pane->viewport()->mapToGlobal(at)); });
    return pane;
}

void SetMonitorDelegate(TqvListView& list, const TqvForm& form, int redColumn)
{
    // The lambda keeps a reference to form, so the form must live as long as the list paints.
    // setItemDelegate takes no ownership; the list as parent deletes the delegate.
    list.setItemDelegate(new MonitorListDelegate(
        [&form, redColumn] {
            const TfrmObject* owner = form.OwnerForm();
            return MonitorDrawState{owner ? owner->MYSID : 0, redColumn};
        },
        &list));
}

MonitorLogin MonitorLoginOf(const TfrmObject& owner)
{
    const TdmSQLServer& dm = *owner.dmSQLServer();
    MonitorLogin login;
    // On Azure the connection's user name already carries "@server"; the login as entered
    // gets it once more.
    login.login = owner.IsAzure() ? owner.g_UserID : dm.Login();
    login.password = dm.Password();
    login.server = dm.Server();
    login.database = dm.DataBase();
    login.windowsAuth = owner.g_Win_Attest;
    login.azure = owner.IsAzure();
    return login;
}

MonitorConnection OpenMonitorSession(const TfrmObject& owner)
{
    return openMonitorConnection(owner.dmSQLServer()->Connection(), MonitorLoginOf(owner));
}

bool FillMonitorDatabaseBox(QComboBox* box, TfrmObject* owner)
{
    QStringList databases;
    // No owner counts as not read, so callers skip loading the list just as they do after a failed
    // read.
    bool read = owner != nullptr;
    if (owner) {
        try {
            owner->GetDatabase(databases);
        } catch (const std::exception& e) {
            ShowErrorBox(e, u"データベースの一覧を取得できませんでした。"_s);
            read = false;
        }
    }
    // Clearing and refilling would otherwise emit index changes for half-built contents. The
    // blocker holds until the function returns, so the final choice of entry 0 is silent too.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString::fromUtf16(kAllDatabasesEntry));
    box->addItems(databases);
    box->setCurrentIndex(0);
    return read;
}

void AddLastStatement(const TfrmObject& owner, const QString& caption, TqvListView& pane)
{
    const QString sql = sessionInputBufferSql(caption);
    // A caption that yields no statement ends here, before a logon is spent on it.
    if (sql.isEmpty())
        return;
    // The optional lets the session be opened inside the TryRead lambda yet live on to the end of
    // the function, where its destructor closes it.
    std::optional<MonitorConnection> session;
    if (!TryRead([&] { session.emplace(OpenMonitorSession(owner)); },
                 u"プロセス %1 の最後に実行したSQLを読み込めませんでした。"_s.arg(caption.trimmed())))
        return;
    try {
        // Declared after the session, the query is destroyed before the session closes, also when
        // an exception leaves the block.
        Query q(&session->connection());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        // The statement is taken from the third column, so a result with fewer columns adds
        // nothing, like one without rows.
        if (!q.eof() && q.fieldCount() > 2)
            pane.addItem(TqvListItem{sessionStatementLine(q.field(2).asString()), {}});
    } catch (const DbError&) {
        // The process may have ended since the list was read, or the login may not see its
        // input: an empty pane says "no statement" and the list stays usable.
    }
}

namespace {

// A monitor list's rows over the records of its statement.
class MonitorRows final : public TqvListRows {
public:
    MonitorRows(RowStore rows, std::vector<int> kept, MonitorCellText text)
        : m_rows(std::move(rows)), m_kept(std::move(kept)), m_text(text)
    {
    }
    int count() const override { return int(m_kept.size()); }
    // List rows are positions in m_kept, not record numbers: with records 0, 2 and 5 kept, list
    // row 1 shows record 2.
    QString text(int row, int column) const override { return m_text(m_rows, m_kept[size_t(row)], column); }

private:
    RowStore m_rows;
    std::vector<int> m_kept;   // list row -> record
    MonitorCellText m_text;
};

} // namespace

void FillMonitorList(TqvListView& list, Query& q, MonitorCellText text,
                     const std::function<bool(const RowStore& rows, int row)>& keep)
{
    // The records are taken over whole, and the row model owns them from here on. The filter must
    // run before the move below, while rows still holds them.
    RowStore rows = q.takeRows();
    std::vector<int> kept;
    kept.reserve(size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!keep || keep(rows, row))
            kept.push_back(row);
    }
    list.setRows(std::make_unique<MonitorRows>(std::move(rows), std::move(kept), text));
}

bool IsOwnSessionCaption(const QString& caption, int ownId)
{
    bool ok = false;
    // The blanks that right-align the id are trimmed first, so "   57" matches 57. Text that is no
    // number clears ok, and an ownId of 0 matches no row.
    const int id = caption.trimmed().toInt(&ok);
    return ok && ownId != 0 && id == ownId;
}

MonitorListDelegate::MonitorListDelegate(std::function<MonitorDrawState()> state, QObject* parent,
                                         std::function<bool(const QModelIndex& index)> redRow)
    : QStyledItemDelegate(parent), m_state(std::move(state)), m_redRow(std::move(redRow))
{
}

void MonitorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MonitorDrawState s = m_state ? m_state() : MonitorDrawState{};
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    QColor textColour = selected ? pal.highlightedText().color() : pal.text().color();
    // Later tests win: red replaces the blue of the own session, and a selected row skips them all
    // to stay readable on the highlight. The id is read from column 0 whichever cell is painted,
    // so the whole row turns blue.
    if (!selected) {
        if (IsOwnSessionCaption(index.siblingAtColumn(0).data(Qt::DisplayRole).toString(), s.ownSessionId))
            textColour = Qt::blue;
        if (index.column() == s.redColumn && !index.data(Qt::DisplayRole).toString().isEmpty())
            textColour = Qt::red;
        if (m_redRow && m_redRow(index))
            textColour = Qt::red;
    }
    painter->save();
    if (index.column() == 0) {
        // The caption column keeps its image.
        if (const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>(); !icon.isNull()) {
            // Centres a 16 pixel icon: in a row 20 high it starts 2 below the top. It ends 18 from
            // the left edge, and the text starts at 22.
            const QRect at(option.rect.left() + 2, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
            painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
            icon.paint(painter, at);
            painter->setPen(textColour);
            // In a column 20 wide this leaves 20 - 22 - 5 = -7, so the width given to elidedText
            // is held at 0 or more.
            const QRect inner = option.rect.adjusted(22, 0, -kMonitorCellMargin, 0);
            painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            std::max(inner.width(), 0)));
            // This early return needs its own restore to match the save above.
            painter->restore();
            return;
        }
    }
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    painter->setPen(textColour);
    const QRect inner = option.rect.adjusted(kMonitorCellMargin, 0, -kMonitorCellMargin, 0);
    // Only the horizontal part of the model's alignment is used, since the text is always centred
    // vertically. A cell without the role reads as 0 and falls back to left.
    const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    // Drawn as plain text: a "&" in a program name is no mnemonic.
    painter->drawText(inner, (align ? align : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    std::max(inner.width(), 0)));
    painter->restore();
}
