/*
 * Translates between stored shortcut numbers and Qt keys by range arithmetic for letters, digits
 * and function keys and by a linear table search for the rest. The two shortcut functions split or
 * join the modifier bits and leave the key itself to the two key-code functions, whose 0 for an
 * unknown key they turn into an empty result. Punctuation has its own one-way table, which the
 * shortcut functions do not consult, so such a key yields no shortcut.
 */
#include "controls/qvkeycode.h"

#include <array>
#include <utility>

namespace {
// Keys whose codes are not a run of letters, digits or function keys.
constexpr std::array<std::pair<int, int>, 15> kNamedKeys{{
    {0x08, Qt::Key_Backspace},
    {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},
    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},
}};

// A symbol and the key code of the key that types it; a key carries two or more symbols.
constexpr std::array<std::pair<int, int>, 27> kPunctuationKeys{{
    {Qt::Key_Semicolon, 186},    {Qt::Key_Colon, 186},       {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},         {Qt::Key_Comma, 188},       {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},        {Qt::Key_Underscore, 189},  {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},      {Qt::Key_Slash, 191},       {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},    {Qt::Key_AsciiTilde, 192},  {Qt::Key_At, 192},
    {Qt::Key_BracketLeft, 219},  {Qt::Key_BraceLeft, 219},   {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},          {Qt::Key_yen, 220},         {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},   {Qt::Key_Apostrophe, 222},  {Qt::Key_QuoteDbl, 222},
    {Qt::Key_AsciiCircum, 222},  {Qt::Key_Asterisk, 186},    {Qt::Key_section, 223},
}};

// F1 to F24 are 24 consecutive codes here and in Qt, so one offset converts either way: 0x74 is 4
// past F1, hence F5.
constexpr int kVkF1 = 0x70;
constexpr int kVkF24 = 0x87;
}

int VirtualKeyToQt(int vk)
{
    // Qt numbers these keys by their upper-case ASCII codes, as Windows does, so the value passes
    // unchanged.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= kVkF1 && vk <= kVkF24)
        return Qt::Key_F1 + (vk - kVkF1);
    for (const auto& [code, key] : kNamedKeys) {
        if (code == vk)
            return key;
    }
    return 0;
}

// Not a strict inverse: keypad Enter becomes 0x0D, which reads back as Return.
int QtKeyToVirtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return kVkF1 + (key - Qt::Key_F1);
    // The keypad's Enter is the same virtual key as Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const auto& [code, qtKey] : kNamedKeys) {
        if (qtKey == key)
            return code;
    }
    return 0;
}

QKeySequence ShortCutToKeySequence(int shortCut)
{
    const int key = VirtualKeyToQt(shortCut & 0xFF);
    // Modifier bits alone, such as 0x4000, have a zero low byte and end here.
    if (key == 0)
        return QKeySequence();
    int modifiers = 0;
    if (shortCut & kShortCutShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & kShortCutCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & kShortCutAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

int KeyToShortCut(QKeyCombination key)
{
    const int vk = QtKeyToVirtualKey(key.key());
    if (vk == 0)
        return 0;
    // Codes found here are at most 0x87, so the modifier bits never overlap them: Ctrl+Shift+F5
    // gives 0x74 | 0x2000 | 0x4000 = 0x6074.
    int shortCut = vk;
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (modifiers & Qt::ShiftModifier)
        shortCut |= kShortCutShift;
    if (modifiers & Qt::ControlModifier)
        shortCut |= kShortCutCtrl;
    if (modifiers & Qt::AltModifier)
        shortCut |= kShortCutAlt;
    return shortCut;
}

int PunctuationVirtualKey(int key)
{
    // Several symbols share a code (Equal and Plus both give 187), so the symbol cannot be
    // recovered from the result.
    for (const auto& [qtKey, code] : kPunctuationKeys) {
        if (qtKey == key)
            return code;
    }
    return 0;
}
