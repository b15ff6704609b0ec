#pragma once
// The main window's message panel as the controls see it: long loops report their progress
// there and give it back when they end. The main window installs itself at creation; without
// one (tests, tools) the messages go nowhere.
#include <QString>

class IStatusLine {
public:
    virtual ~IStatusLine() = default;
    // Progress of a loop that Esc can stop: NowCount of MaxCount (MaxCount 0 or less: of an
    // unknown number; both 0: the hint alone).
    virtual void SetLoopMessage(int NowCount, int MaxCount) = 0;
    // The current connection window's own text again.
    virtual void SetDefMessage() = 0;
    // Any text ("" clears the panel), shown at once.
    virtual void SetMessage(const QString& text) = 0;
};

// Installs the panel the messages go to; nullptr removes it.
void SetStatusLine(IStatusLine* line);
[[nodiscard]] IStatusLine* StatusLine();
