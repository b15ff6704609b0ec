#pragma once
// Holds a window's painting while a load or a page change fills it, so it shows only once
// filled; painting is on again however the work ends.
#include <QWidget>

class PaintFreeze {
public:
    explicit PaintFreeze(QWidget* w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~PaintFreeze() { m_w->setUpdatesEnabled(m_was); }
    PaintFreeze(const PaintFreeze&) = delete;
    PaintFreeze& operator=(const PaintFreeze&) = delete;

private:
    QWidget* m_w;
    bool m_was;
};
