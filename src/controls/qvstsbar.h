#pragma once
// The status bar of the program's windows: panels of text, and never the status tips of
// actions or widgets, so a progress or connection text is not overwritten by hovering.
#include <QPointer>
#include <QStatusBar>

class QLabel;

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
