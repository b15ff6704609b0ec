#pragma once
// The silent abort: a user action ends here without any further message, because the user
// already saw why (a window that exists came to the front, a question was answered Cancel).
// Slots and menu commands that start a user action catch it and do nothing more.
#include <exception>

class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// For a catch of every failure that shows what it caught: the silent abort has nothing to
// show, and its what() is a word for the program's own logs, never for a box.
[[nodiscard]] inline bool IsSilentAbort(const std::exception& e)
{
    return dynamic_cast<const SilentAbort*>(&e) != nullptr;
}
