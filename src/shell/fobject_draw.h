#pragma once
// The object list's own drawing of its sub-item cells: the index fragmentation bars and page
// counts, and every other cell on one line with margins and an ellipsis.
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// How a fragmentation cell looks for ratio R (0..1) and the reorganise and rebuild thresholds
// in per cent.
struct IndexBarLook {
    enum Colour { Blue, Yellow, Red };
    Colour colour = Blue;
    int barWidth = 0;   // of a cell cellWidth wide
    QString text;       // whole per cent and "%"
};
[[nodiscard]] IndexBarLook IndexBarLookFor(double ratio, int cellWidth, int reorganize, int rebuild);

// A list text read as a number ("0.31", "12"); nullopt for anything else ("(権限がありません)").
[[nodiscard]] std::optional<double> ListNumber(const QString& text);

// What the delegate asks of the window for each paint.
struct ObjectListDrawState {
    bool ownDrawing = false;     // not Azure, and an index node or the detail option off
    bool fragmentShown = false;  // indexes listed, fragmentation readable, toggle down
    bool rowSelect = false;      // the list selects whole rows
    int reorganize = 5;
    int rebuild = 31;
};

class ObjectListDelegate final : public QStyledItemDelegate {
public:
    ObjectListDelegate(std::function<ObjectListDrawState()> state, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<ObjectListDrawState()> m_state;
};
