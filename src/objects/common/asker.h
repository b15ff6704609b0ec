#pragma once
// The windows' Asker: the program's message box with Yes and No.
#include "objects/common/asker_sql.h"

class MsgBoxAsker final : public Asker {
public:
    AskAnswer ask(const QString& text, AskIcon icon, AskAnswer defaultAnswer) override;
};
