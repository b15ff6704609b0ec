#pragma once
// A field that takes one key press as a shortcut and holds it as the 16-bit value that
// documents keep (see qvkeycode.h). Backspace or Delete without modifiers clears it; keys
// the value cannot hold are ignored, and Tab still moves the focus.
#include <QLineEdit>

class TqvHotKey : public QLineEdit {
    Q_OBJECT
public:
    explicit TqvHotKey(QWidget* parent = nullptr);

    [[nodiscard]] int HotKey() const { return m_hotKey; }
    // Shows the key; a value the table does not know is kept but shown as none.
    void setHotKey(int value);

    // The text shown for no key.
    static inline const QString kNoneText = QStringLiteral("なし");

signals:
    void hotKeyChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    void changeTo(int value);

    int m_hotKey = 0;
};
