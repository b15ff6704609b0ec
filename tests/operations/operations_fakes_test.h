#pragma once
// Shared by the object-list command tests: the definition windows' logon fixture with a
// test's own statements added, and message boxes answered in turn.
#include "controls/qvcomctrls.h"
#include "core/widgets/qvmsgdlg.h"
#include "objects/common/defform_fakes_test.h"
#include "platform/db/dbscripted.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <functional>

// defform-v13.json with the statements of fixtures/<name> of this test folder appended.
inline QJsonObject listFixtureWith(const QString& name)
{
    QJsonObject fixture = readDefFormFixture(QStringLiteral("defform-v13.json"));
    QJsonArray statements = fixture.value(QStringLiteral("statements")).toArray();
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") + name);
    f.open(QIODevice::ReadOnly);
    for (const QJsonValue& v :
         QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("statements")).toArray())
        statements << v;
    fixture.insert(QStringLiteral("statements"), statements);
    return fixture;
}

// Answers every message box in turn with its queued button (else Yes, or OK), keeping what
// each said and the captions of its check boxes; onBox sees each box before it is answered.
class AnsweringBoxes final : public QObject {
public:
    explicit AnsweringBoxes(QList<int> answers = {}) : m_answers(std::move(answers))
    {
        qApp->installEventFilter(this);
    }
    ~AnsweringBoxes() override { qApp->removeEventFilter(this); }
    QStringList texts;
    QList<QStringList> checks;
    std::function<void(TqvMsgDialog&)> onBox;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<TqvMsgDialog*>(watched) : nullptr;
        if (!box)
            return false;
        texts << box->message();
        QStringList captions;
        for (QCheckBox* c : box->checkBoxes())
            captions << c->text();
        checks << captions;
        if (onBox)
            onBox(*box);
        const int id = m_answers.isEmpty() ? IDYES : m_answers.takeFirst();
        // Once the box's own event loop runs: a box answered before exec() would wait.
        QTimer::singleShot(0, box, [box, id] {
            if (QAbstractButton* b = box->button(id))
                b->click();
            else if (QAbstractButton* ok = box->button(IDOK))
                ok->click();
            else
                box->reject();
        });
        return false;
    }

private:
    QList<int> m_answers;
};

// The captions of the list's selected items, in list order.
inline QStringList SelectedCaptions(const TqvListView& list)
{
    QStringList names;
    for (const int row : list.selectedRows())
        names << list.item(row).caption;
    return names;
}

// The last line (the statement after its use line) of every statement sent that holds part.
inline QStringList SentContaining(const ScriptedBackEnd& backEnd, const QString& part)
{
    QStringList out;
    for (const ScriptedCall& call : backEnd.calls())
        if (call.sql.contains(part))
            out << call.sql.section(u'\n', -1);
    return out;
}
