#pragma once
// The column ruler above the editor's text: a tick per character, a long one with the
// column number every gauge range, and the caret's column in the mark colour.
#include <QWidget>

class TqvMemo;

class TqvMemoRulerBar : public QWidget {
    Q_OBJECT
public:
    explicit TqvMemoRulerBar(TqvMemo* memo);
    // Its height, or 0 while the ruler is hidden.
    [[nodiscard]] int barHeight() const;
    // Over the top edge of the text area, after the editor changed size or settings.
    void place();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TqvMemo* m_memo;
};
