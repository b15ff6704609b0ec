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
