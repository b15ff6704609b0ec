#pragma once
// A scripted session that writes connects, statements and transaction steps into one trace,
// so a test sees which statement followed which connect; its commit or transaction start
// can be made to fail. A child window that counts the broadcasts it hears, and the main
// window the object list windows open in.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/iqvform.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

struct SessionTrace {
    QStringList steps;   // "connect <database>", "disconnect", "begin", "commit", "rollback", SQL
    bool failCommit = false;
    bool failBegin = false;
    // The back end tells @@TRANCOUNT as the scripted session keeps it (a fixture's "trancount"),
    // and its COMMIT TRANSACTION of levels above the driver's is traced; otherwise it cannot tell.
    bool serverCount = false;
};

class TracingBackEnd final : public DbSession {
public:
    TracingBackEnd(const QJsonObject& fixture, std::shared_ptr<SessionTrace> trace)
        : m_inner(fixture), m_trace(std::move(trace))
    {
    }
    void connect(const ConnectionParams& params, int timeout) override
    {
        m_inner.connect(params, timeout);
        m_trace->steps << QStringLiteral("connect ") + params.value(QStringLiteral("Database"));
    }
    void disconnect() override
    {
        if (m_inner.connected())
            m_trace->steps << QStringLiteral("disconnect");
        m_inner.disconnect();
    }
    bool connected() const override { return m_inner.connected(); }
    std::unique_ptr<DbCursor> execute(const Command& cmd) override
    {
        m_trace->steps << cmd.sql;
        return m_inner.execute(cmd);
    }
    void setAutoCommit(bool on) override
    {
        if (!on) {
            if (m_trace->failBegin)
                throw DbError::client(QStringLiteral("begin refused"));
            m_trace->steps << QStringLiteral("begin");
        }
        m_inner.setAutoCommit(on);
    }
    void commit() override
    {
        m_trace->steps << QStringLiteral("commit");
        if (m_trace->failCommit)
            throw DbError(DbError::Info{3902, QStringLiteral("25000"), QStringLiteral("commit refused"), 1, true});
        m_inner.commit();
    }
    void rollback() override
    {
        m_trace->steps << QStringLiteral("rollback");
        m_inner.rollback();
    }
    ServerTransaction serverTransaction() override
    {
        return m_trace->serverCount ? m_inner.serverTransaction() : ServerTransaction{};
    }
    void commitLevelsAbove(int keep) override
    {
        if (!m_trace->serverCount)
            return;
        if (m_inner.tranCount() > keep)
            m_trace->steps << QStringLiteral("commit levels above %1").arg(keep);
        m_inner.commitLevelsAbove(keep);
    }
    void rollbackServerTransaction() override
    {
        if (m_trace->serverCount)
            m_inner.rollbackServerTransaction();
    }
    void savepoint(int level) override { m_inner.savepoint(level); }
    void rollbackToSavepoint(int level) override { m_inner.rollbackToSavepoint(level); }
    void releaseSavepoint(int level) override { m_inner.releaseSavepoint(level); }
    QString driverName() const override { return m_inner.driverName(); }
    QString serverVersion() const override { return m_inner.serverVersion(); }
    QStringList primaryKey(const QString& c, const QString& s, const QString& t) override
    {
        return m_inner.primaryKey(c, s, t);
    }
    void setMessageCallback(DbMessageCallback cb) override { m_inner.setMessageCallback(std::move(cb)); }

private:
    ScriptedBackEnd m_inner;
    std::shared_ptr<SessionTrace> m_trace;
};

class TracingConnection : public Connection {
public:
    TracingConnection(const QJsonObject& fixture, std::shared_ptr<SessionTrace> trace)
        : Connection(std::make_unique<TracingBackEnd>(fixture, std::move(trace)))
    {
    }
};

inline QJsonObject readFixture(const QString& name)
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") + name);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The fixture with the entry of that statement (its text, or its query id) answering `answer`
// instead (rows, or an error).
inline QJsonObject answering(QJsonObject fixture, const QString& sql, const QJsonObject& answer)
{
    QJsonArray statements = fixture.value(QStringLiteral("statements")).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QJsonObject entry = statements[i].toObject();
        if (entry.value(QStringLiteral("sql")).toString() != sql && entry.value(QStringLiteral("id")).toString() != sql)
            continue;
        entry.remove(QStringLiteral("rows"));
        entry.remove(QStringLiteral("error"));
        if (answer.contains(QStringLiteral("error")))
            entry.remove(QStringLiteral("columns"));
        for (auto it = answer.begin(); it != answer.end(); ++it)
            entry.insert(it.key(), it.value());
        statements[i] = entry;
    }
    fixture.insert(QStringLiteral("statements"), statements);
    return fixture;
}

// The same for every read of that statement but the first, which answers once as the fixture
// has it: a window opens, and its reload meets `answer`.
inline QJsonObject answeringAfterTheFirst(QJsonObject fixture, const QString& sql, const QJsonObject& answer)
{
    QJsonObject first;
    for (const QJsonValue& v : fixture.value(QStringLiteral("statements")).toArray()) {
        const QJsonObject entry = v.toObject();
        if (first.isEmpty()
            && (entry.value(QStringLiteral("sql")).toString() == sql || entry.value(QStringLiteral("id")).toString() == sql))
            first = entry;
    }
    fixture = answering(std::move(fixture), sql, answer);
    if (first.isEmpty())
        return fixture;
    first.insert(QStringLiteral("once"), true);
    QJsonArray statements = fixture.value(QStringLiteral("statements")).toArray();
    statements.prepend(first);
    fixture.insert(QStringLiteral("statements"), statements);
    return fixture;
}

inline QJsonObject withValue(QJsonObject fixture, const QString& sql, const QJsonValue& value)
{
    return answering(std::move(fixture), sql, QJsonObject{{QStringLiteral("rows"), QJsonArray{QJsonArray{value}}}});
}

inline QJsonObject failing(QJsonObject fixture, const QString& sql)
{
    const QJsonObject error{{QStringLiteral("number"), 229}, {QStringLiteral("state"), QStringLiteral("42000")},
                            {QStringLiteral("message"), QStringLiteral("permission denied")}};
    return answering(std::move(fixture), sql, QJsonObject{{QStringLiteral("error"), error}});
}

class BroadcastChild : public QWidget, public IQvForm {
public:
    BroadcastChild() = default;
    bool CloseQuery() override
    {
        ++asked;
        return mayClose;
    }
    QWidget* OwnerForm() const override { return owner; }
    void DBChange() override { ++changes; }
    QWidget* owner = nullptr;
    bool mayClose = true;
    int asked = 0;
    int changes = 0;
};

// A shown main window over a fresh settings unit; the options come back as they were.
// Past the object tree's change delay, also on a loaded machine where the timer fires late:
// waits until no window's short single-shot timer is still pending.
inline void settleTreeChange()
{
    QTest::qWait(120);
    QElapsedTimer waited;
    waited.start();
    const auto pending = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (const QTimer* t : top->findChildren<QTimer*>())
                if (t->isActive() && t->isSingleShot() && t->interval() <= 100)
                    return true;
        return false;
    };
    while (pending() && waited.elapsed() < 10000)
        QTest::qWait(10);
}

// The node at "a/b/c" below the tree's first top node (whose own caption is left out).
inline QTreeWidgetItem* findTreeNode(const QTreeWidget& tree, const QString& path)
{
    QTreeWidgetItem* item = tree.topLevelItem(0);
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; item && i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        item = next;
    }
    return item;
}

class WindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        main.reset();
        Option = m_option;
        ForcedDBVersion = 0;
    }

    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;

private:
    TqvOption m_option = Option;
};
