// The connection box of the server-level windows over a main window with three connections
// (SQL Server 2016, Azure SQL Database, SQL Server 2000), the window keys and captions, and
// the transaction steps around an administration command.
#include "core/qvsub_options.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/qvforms.h"
#include "shell/shell_sql.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace admin_connection_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject logon()
{
    QFile f(testDataDir() + u"/shell/fixtures/fobject-v13.json"_s);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A server-level window as the administration windows build theirs.
class ServerWindow final : public TqvForm {
public:
    ServerWindow(TfrmMain& main, ConnectionFilter filter) : TqvForm(main)
    {
        cmbConnection = new QComboBox(this);
        connections = new ServerWindowConnections(*this, cmbConnection, filter);
        FormCreate();
    }
    void DBChange(QObject*) override { (void)connections->DBChange(); }

    QComboBox* cmbConnection;
    ServerWindowConnections* connections;
};

class ServerWindowBox : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        v13 = open(logon(), u"Sales"_s, u"srv13"_s);
        azure = open(withValue(logon(), EditionSql(), u"SQL Azure"_s), QString(), u"x.database.windows.net"_s);
        QJsonObject old = withValue(logon(), ProductVersionSql(), u"8.00.2039"_s);
        v8 = open(withValue(old, TreeVersionSql(), u"8.00.2039"_s), u"Sales"_s, u"srv8"_s);
        ASSERT_TRUE(v13 && azure && v8);
        ASSERT_TRUE(azure->IsAzure());
        ASSERT_EQ(v8->DBVer(), 8);
    }
    TfrmObject* open(const QJsonObject& fixture, const QString& database, const QString& server)
    {
        return TfrmObject::Create(*main, database, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
    }
    ServerWindow* window(ConnectionFilter filter, const TfrmObject* owner)
    {
        auto* w = new ServerWindow(*main, filter);
        w->connections->Fill(owner);
        w->ShowChild();
        return w;
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    void closeConnection(TfrmObject* form) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == form)
                sub->close();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    TfrmObject* v13 = nullptr;
    TfrmObject* azure = nullptr;
    TfrmObject* v8 = nullptr;
};

const QString kV13 = u"sa @ srv13.Sales"_s;
const QString kAzure = u"sa @ x.database.windows.net.master"_s;
const QString kV8 = u"sa @ srv8.Sales"_s;

} // namespace

TEST_F(ServerWindowBox, NoAzureDropsTheAzureConnectionOnly)
{
    ASSERT_EQ(entries(main->cmbDBName()), (QStringList{kV13, kAzure, kV8}));
    ServerWindow* all = window(nullptr, v13);
    EXPECT_EQ(entries(all->cmbConnection), (QStringList{kV13, kAzure, kV8}));
    ServerWindow* noAzure = window(NoAzure, v8);
    EXPECT_EQ(entries(noAzure->cmbConnection), (QStringList{kV13, kV8}));
    EXPECT_EQ(noAzure->cmbConnection->currentText(), kV8);
    EXPECT_EQ(noAzure->OwnerForm(), v8);
    ServerWindow* onAzure = window(NoAzure, azure);
    EXPECT_EQ(onAzure->cmbConnection->currentIndex(), -1) << "an Azure owner has no entry to start on";
    EXPECT_EQ(onAzure->OwnerForm(), nullptr);
}

TEST_F(ServerWindowBox, TheOwnersEntryIsSelectedOnAzureByTheServersLoginName)
{
    ASSERT_EQ(azure->dmSQLServer()->Login(), u"sa@x.database.windows.net"_s);
    ServerWindow* w = window(nullptr, azure);
    EXPECT_EQ(w->cmbConnection->currentText(), kAzure);
    EXPECT_EQ(w->OwnerForm(), azure);
}

TEST_F(ServerWindowBox, ChoosingAnEntryRebindsTheWindow)
{
    ServerWindow* w = window(NoAzure, v13);
    QList<TfrmObject*> chosen;
    QObject::connect(w->connections, &ServerWindowConnections::connectionChosen,
                     [&](TfrmObject* owner) { chosen << owner; });
    w->cmbConnection->setCurrentIndex(1);
    emit w->cmbConnection->activated(1);
    EXPECT_EQ(w->OwnerForm(), v8);
    EXPECT_EQ(chosen, QList<TfrmObject*>{v8});
    emit w->cmbConnection->activated(1);
    EXPECT_EQ(chosen.size(), 1) << "the same entry again changes nothing";
}

TEST_F(ServerWindowBox, TheWindowKeepsItsEntryThenClosesWithItsConnection)
{
    QPointer<ServerWindow> w = window(nullptr, v8);
    closeConnection(v13);
    ASSERT_TRUE(w);
    EXPECT_EQ(entries(w->cmbConnection), (QStringList{kAzure, kV8}));
    EXPECT_EQ(w->cmbConnection->currentText(), kV8);
    closeConnection(azure);
    ASSERT_TRUE(w);
    EXPECT_EQ(entries(w->cmbConnection), QStringList{kV8});
    closeConnection(v8);
    EXPECT_FALSE(w) << "the last connection went";
}

TEST_F(ServerWindowBox, AWindowWhoseEntryWentClosesThoughItsOwnerStays)
{
    QPointer<ServerWindow> w = window(nullptr, v13);
    // The entry's text names the current database: after a switch it is another entry.
    main->RemoveConnection(v13);
    main->AddConnection(v13, u"sa @ srv13.master"_s);
    BroadcastDBChange(*main);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w);
}

TEST_F(ServerWindowBox, KeysAreUntrimmedAndCaptionsTrimmed)
{
    EXPECT_EQ(ServerWindowKey(u"データベース一覧"_s, *v13), u"データベース一覧 - sa @ srv13.Sales"_s);
    EXPECT_EQ(ServerWindowKey(u"バックアップ"_s, *azure),
              u"バックアップ - sa@x.database.windows.net @ x.database.windows.net.master"_s);
    EXPECT_EQ(ServerWindowCaption(u"バックアップ"_s, *v8), u"バックアップ - sa @ srv8.Sales"_s);
}

class AdminTransaction : public ::testing::Test {
protected:
    void TearDown() override { Option = m_saved; }

    std::shared_ptr<SessionTrace> trace = std::make_shared<SessionTrace>();
    TracingConnection db{QJsonObject{{u"database"_s, u"master"_s}}, trace};

private:
    TqvOption m_saved = Option;
};

TEST_F(AdminTransaction, CommitsWhatIsOpenThenStartsAgainWithAutoTran)
{
    Option.AutoTran = true;
    db.startTransaction();
    db.startTransaction();   // a nested start: a savepoint
    trace->steps.clear();
    commitOpenTransaction(db);
    EXPECT_FALSE(db.inTransaction()) << "the outermost level ends too";
    restartAutoTransaction(db);
    EXPECT_EQ(trace->steps, (QStringList{u"commit"_s, u"begin"_s}));
    EXPECT_TRUE(db.inTransaction());
    restartAutoTransaction(db);
    EXPECT_EQ(trace->steps.size(), 2) << "an open transaction is left alone";
}

TEST_F(AdminTransaction, ARefusedCommitOrStartIsDropped)
{
    Option.AutoTran = true;
    db.startTransaction();
    trace->failCommit = true;
    EXPECT_NO_THROW(commitOpenTransaction(db));
    trace->failCommit = false;
    db.commit();
    trace->failBegin = true;
    EXPECT_NO_THROW(restartAutoTransaction(db));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(AdminTransaction, WithoutAutoTranNothingStarts)
{
    Option.AutoTran = false;
    commitOpenTransaction(db);
    restartAutoTransaction(db);
    EXPECT_TRUE(trace->steps.isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

} // namespace admin_connection_test
