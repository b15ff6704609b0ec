#pragma once
// A page control whose window decides whether a page may change: a click on a tab, the
// tab bar's keys and Ctrl+Tab ask the window first instead of switching at once.
#include <QTabWidget>

#include <functional>

class TqvPageControl final : public QTabWidget {
    Q_OBJECT
public:
    explicit TqvPageControl(QWidget* parent);

    // Called with the page the user asks for; it changes the page itself (or not).
    void setChangeRequest(std::function<void(int index)> request) { m_request = std::move(request); }
    // The user asks for page index: through the request when one is set.
    void requestPage(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(int)> m_request;
};
