#pragma once
// The arrows beside a number box: they step the box's number within a range, and Position
// reads the number back from the box, so typing and clicking agree.
#include <QWidget>

class QToolButton;
class TqvNumEdit;

class TqvUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TqvUpDown(TqvNumEdit* associate, QWidget* parent = nullptr);

    [[nodiscard]] int Min() const { return m_min; }
    [[nodiscard]] int Max() const { return m_max; }
    // The box keeps its text; Position clamps it from now on.
    void setRange(int min, int max);
    // The box's number clamped to the range.
    [[nodiscard]] int Position() const;
    void setPosition(int position);
    void stepBy(int steps);

    [[nodiscard]] QToolButton* upButton() const { return m_up; }
    [[nodiscard]] QToolButton* downButton() const { return m_down; }

private:
    TqvNumEdit* m_associate;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
};
