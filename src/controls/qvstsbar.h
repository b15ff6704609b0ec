#pragma once
// The status bar of the program's windows: panels of text, and never the status tips of
// actions or widgets, so a progress or connection text is not overwritten by hovering.
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

// A text panel of a status bar. A text wider than the panel keeps its start and ends in an
// elision mark, whatever the panel's alignment: a right-justified label would otherwise
// show the end of a long hint and cut its start away.
class TqvPanelLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // The text as the panel paints it.
    [[nodiscard]] QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TqvStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TqvStatusBar(QWidget* parent = nullptr);

    // A text panel; width -1 lets it stretch over the free space.
    int addPanel(int width = -1);
    [[nodiscard]] int panelCount() const { return int(m_panels.size()); }
    [[nodiscard]] QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void watchWindow();

    QList<QLabel*> m_panels;
    QPointer<QWidget> m_watched;
};
