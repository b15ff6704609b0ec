#pragma once
// The size of a child window kept under a key of GUI ("GUI\\DB"): "Width" and "Height",
// read and written only while the window is in the normal state, so a maximised window
// does not store the area's size as its own.
#include <QSize>
#include <QString>

class QWidget;
class TqvForm;

// Resizes window to the stored size and returns it; a missing value keeps that side, a
// missing key or a maximised or minimised window changes nothing (an invalid size).
QSize LoadNormalWindowSize(QWidget& window, const QString& key);
// Stores form's size unless its frame (the sub-window once it has one) is maximised or
// minimised. A settings file that cannot be written now is written by the program's save
// at exit, so a window never fails to close over its size.
void SaveNormalWindowSize(const TqvForm& form, const QString& key);
