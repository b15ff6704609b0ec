#pragma once
// The data frame's editing side: the date editor laid over a cell, and the texts of the
// column menu's aggregates, which depend on nothing but their arguments.
#include <QDateTimeEdit>
#include <QList>
#include <QString>

#include <functional>

class Field;
class QKeyEvent;

enum class TAggregate { Count, Sum, Average, Max, Min };

// "select count(" + the bracketed column + ") from (" + the frame's statement trimmed +
// ") as dummy". The name is always bracketed: a name with a blank, or an alias the user wrote
// in the statement, must stay a name and never become SQL text.
[[nodiscard]] QString AggregateSQL(TAggregate kind, const QString& fieldName, const QString& sql);
// "[" + the plain name + "]列の件数 = " + value, and the other four labels.
[[nodiscard]] QString AggregateMessage(TAggregate kind, const QString& fieldName, const QString& value);

// The date-time a date cell's editor opens on: the field's own value without its fraction of
// a second (its text would pass a two-digit year through a century window), else the cell's
// text read in the application's formats, "-" read as "/". Invalid for NULL.
[[nodiscard]] QDateTime DateEditorStart(const Field& field, const QString& dateFormat, const QString& timeFormat);
// The stored text that puts `picked` into a date-time field and keeps what followed the
// seconds: its old fraction to the column's own digits and a datetimeoffset's zone.
[[nodiscard]] QString DateEditorValue(const Field& field, const QDateTime& picked);

// A date-time edit whose calendar opens on request and that can show no text (a NULL value)
// until a date is picked. OnChange runs for every change of its value while it is set, and
// for a day picked while it shows no text, even the day it already holds; OnCloseUp when the
// calendar closes.
class TDateTimePicker final : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    [[nodiscard]] bool Blank() const { return m_blank; }
    void SetBlank(bool on);
    // Opens the calendar as a click on the arrow does.
    void DropDown();
    [[nodiscard]] bool Dropped() const;
    // The width that shows a whole value in the display format, with the drop-down button,
    // also while the editor is blank.
    [[nodiscard]] int FullWidth() const;
    // The column's own dates, from first to last. The calendar offers those it can show (Qt's
    // begin in year 100); an earlier one is typed.
    void SetRange(const QDateTime& first, const QDateTime& last);

    std::function<void()> OnChange;
    std::function<void()> OnCloseUp;
    // A character typed while the calendar is open: the calendar has closed (OnCloseUp ran)
    // and the key is the first of a typed value, which the cell's own text editor reads.
    std::function<void(const QKeyEvent&)> OnTypedKey;

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchCalendar();

    bool m_blank = false;
    QWidget* m_popup = nullptr;
    QList<QObject*> m_calendarKeys;   // the calendar and its day table, which see its keys
};
