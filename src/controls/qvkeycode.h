#pragma once
// The 16-bit shortcut values that documents and settings keep (a Windows virtual-key code in
// the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and the Qt keys they stand for. Both
// directions read one table, so a value written from a key reads back as the same key.
#include <QKeyCombination>
#include <QKeySequence>

inline constexpr int kShortCutShift = 0x2000;
inline constexpr int kShortCutCtrl = 0x4000;
inline constexpr int kShortCutAlt = 0x8000;

// The Qt key of a virtual-key code, 0 when the table has none.
[[nodiscard]] int VirtualKeyToQt(int vk);
// The virtual-key code of a Qt key, 0 when the table has none.
[[nodiscard]] int QtKeyToVirtualKey(int key);

// An empty sequence for 0 and for a key the table does not know.
[[nodiscard]] QKeySequence ShortCutToKeySequence(int shortCut);
// 0 for a key the table does not know; modifiers other than Shift, Ctrl and Alt are dropped.
[[nodiscard]] int KeyToShortCut(QKeyCombination key);

// The virtual-key code of a punctuation key (the OEM codes 186 to 223) as Qt reports it:
// the US layout's symbols with and without Shift and the Japanese layout's own symbols map to
// the code of the key that carries them; 0 for any other key. Stored values leave these keys
// out, so only key capture that accepts punctuation asks for them.
[[nodiscard]] int PunctuationVirtualKey(int key);
