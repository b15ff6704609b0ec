#pragma once
// The rules of the generator's setting panel without its widgets: which set types a column
// is offered, what each choice enables, a column's summary text, and how a parent-table row
// goes back to its plain setting. The window copies these to its controls.
#include "datatools/fdatagen_model.h"

// The string kinds and date kinds as their boxes list them.
[[nodiscard]] const QStringList& DataGenStrTypeCaptions();
[[nodiscard]] const QStringList& DataGenDateTypeCaptions();

// The set types offered to a column, by caption, in the box's order; `boxEnabled` false for
// a column of an unsettable type (it is offered 指定不可 only).
struct DataGenOffer {
    QStringList captions;
    bool boxEnabled = true;
};
[[nodiscard]] DataGenOffer DataGenOfferedSetTypes(const TColParams& column, const DataGenKeys& keys, bool parentMode);
// The set type of a caption; stNone for a caption that is none of them (or empty).
[[nodiscard]] TSetType DataGenSetTypeOfCaption(const QString& caption);

// The pages of the setting panel, in the stacked widget's order.
enum class DataGenPage { None, Number, Variable, MasterColumn, Str, Date, Template, In, LinkColumn };

// What a set-type choice shows and enables for the selected column.
struct DataGenPanelState {
    DataGenPage page = DataGenPage::None;
    bool nullEnabled = true;      // the NULL ratio's label, box and arrows
    bool nullCleared = false;     // the ratio goes back to 0
    bool numToEnabled = true;     // 乱数値(数値) only
    QString thirdLabel;           // "増分値" or "丸め単位"
    bool zerosEnabled = true;     // zero-fill: not for numbers nor large texts
    bool prefixVisible = false;   // 連番 on a character column
    bool dateToVisible = true;    // the end date: not for a sequence of days
    bool dateKindEnabled = true;  // the date kind and pickers: date types only
    bool dateKindLockedToFirst = false;   // TIME keeps "日時"
};
[[nodiscard]] DataGenPanelState DataGenPanelFor(const QString& caption, const TColParams& column,
                                                const DataGenKeys& keys);
// Zero-fill applies to a column that is neither numeric nor a large text.
[[nodiscard]] bool DataGenZerosAllowed(const TColParams& column);
// The digit box is enabled without full length on the kinds 0 to 3, and shown for them.
[[nodiscard]] bool DataGenDigitVisible(int strType);

// A number box's text: empty for 0, else the general format with 18 significant digits.
[[nodiscard]] QString DataGenBoxNumber(double value);

// The list's "パラメータ" text of an entry, " NULL<n>%" appended for a ratio other than 0.
[[nodiscard]] QString DataGenSummary(const TColParams& entry);

// Every setting of an entry cleared: set type stNone, no ratio, numbers, kinds, texts, lists,
// templates, link names and positions; the catalog facts stay.
void DataGenClearSettings(TColParams& entry);
// A parent-table row after the parent changed or the mode left parent mode: 連番 for a
// required column ("Y"), else 未指定, every other setting cleared.
void DataGenResetParentRow(TColParams& entry, bool required);

// The value list of a grid's column without its empty last lines.
[[nodiscard]] QStringList DataGenTrimmedValueLines(QStringList lines);
