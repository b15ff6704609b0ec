#pragma once
// A combo box whose list is filled from the catalog when it drops down, and the refill that
// keeps the text typed in it.
#include "controls/qvstdctl.h"

#include <QSignalBlocker>
#include <QStringList>

#include <functional>
#include <utility>

class DropDownComboBox final : public TqvComboBox {
public:
    DropDownComboBox(QWidget* parent, std::function<void()> onDropDown)
        : TqvComboBox(parent), m_onDropDown(std::move(onDropDown))
    {
    }
    void showPopup() override
    {
        m_onDropDown();
        TqvComboBox::showPopup();
    }

private:
    std::function<void()> m_onDropDown;
};

// Replaces box's list with items, keeping its text and sending no change signal: a list
// refill is no edit.
inline void refillDropDown(TqvComboBox* box, const QStringList& items)
{
    const QString text = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
