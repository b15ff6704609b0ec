#pragma once
// The edits being typed in data grids that a close would take away. Exit, log-off and a
// window's close name them in their question and send nothing; once the last question is
// answered they are written or dropped as the user said.
#include "controls/rdata.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;
class QWidget;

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
    // the server held: the refused edit stays as typed and so do those after it. Those
    // written before it stay written (named as committed where no transaction held them),
    // unless the server ended their transaction with the refusal: then each edit written in
    // it, by this close or before it (PostedEdits), is typed again over the server's rows (or
    // named as lost where it cannot be), and the box names them. False then.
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
// The same after a step that began with the connection's endsFound() at `endsBefore`: where
// the server ended the transaction meanwhile, what the end left, not the next transaction
// the program began since.
[[nodiscard]] QString ServerHoldsText(Connection& connection, quint64 endsBefore);

// An edit a road posted into a transaction the server may end before it is committed (a
// close's writes, the commit button's): what was typed, kept to be typed again then.
struct PostedEdit {
    QPointer<TfraData> frame;
    QString name;   // EditBeingTypedName, before the post
    TfraData::TypedRecord typed;
    QStringList columns;   // the result's column titles then, to name the values when its window is gone
};
// The edit being typed in frame, kept before it is posted; nullopt for none, or one that
// changed nothing.
[[nodiscard]] std::optional<PostedEdit> KeepPostedEdit(TfraData& frame);
// The titles of the frame's columns, in the order of its fields.
[[nodiscard]] QStringList ColumnTitles(const TfraData& frame);
// After the server ended their transaction: each edit is typed again over its grid's rows,
// read anew (named in `retyped`), or named in `lost` with why it cannot be.
void TypeAgain(std::vector<PostedEdit>& edits, QStringList& retyped, QStringList& lost);
