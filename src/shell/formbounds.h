#pragma once
// Where the program's small top-level windows (the DDL preview and log) open and how their
// place and size are kept: "Left", "Top", "Width", "Height" under a key of GUI.
#include <QString>

class QWidget;

// Centres window on over (its frame's centre on over's), or on the screen without over.
void CentreWindowOn(QWidget& window, const QWidget* over);

// Restores the stored place and size when the key exists, the current ones standing in for
// missing values; false, with the window left alone, when there is no such key.
bool LoadFormBounds(QWidget& window, const QString& subKey);
// Stores them, creating the key. A settings file that cannot be written now is written by
// the program's save at exit, so a window never fails to close over its size.
void SaveFormBounds(const QWidget& window, const QString& subKey);
