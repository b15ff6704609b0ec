#pragma once
// The edits being typed in data grids that a close would take away. Exit, log-off and a
// window's close name them in their question and send nothing; once the last question is
// answered they are written or dropped as the user said.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class Connection;
class QWidget;
class TfraData;

class TypedEdits {
public:
    TypedEdits() = default;
    // The grids of one window, or every grid on one connection, whichever window holds it.
    [[nodiscard]] static TypedEdits In(const QWidget& window);
    [[nodiscard]] static TypedEdits On(const Connection& connection);

    // No grid holds a change not yet posted (an edit begun and left unchanged is dropped
    // without a word, as moving on would).
    [[nodiscard]] bool empty() const { return m_names.isEmpty(); }
    // One line for each edit: the window, the table where the result names one, the record.
    [[nodiscard]] QString list() const { return m_names.join(u'\n'); }

    // Posts every edit. A refusal stops there and is told, under the connection's label, with
    // `stopped` saying what stops with it ("終了を中止しました。"), the server's text and what
    // the server holds now: the refused edit stays as typed, those before it stay written.
    // False then.
    [[nodiscard]] bool write(const QString& label, const QString& stopped);
    // Drops every edit; nothing of it reached the server, so nothing is sent.
    void drop();

private:
    explicit TypedEdits(const std::vector<TfraData*>& frames);

    std::vector<QPointer<TfraData>> m_frames;   // every grid in edit or insert
    QStringList m_names;
};

// What the server holds now, as a close stopped by a failure tells it: @@TRANCOUNT, and
// whether the one level open is AutoTran's. Asks the server; empty where it cannot tell.
[[nodiscard]] QString ServerHoldsText(Connection& connection);
