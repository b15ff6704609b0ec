#pragma once
// The program's message boxes: every window reports to the user and asks its questions
// through these, titled with the application title.
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Message box flags and results keep the numbers of the classic Windows message box, so
// callers combine them with | and compare results as numbers.
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_OKCANCEL = 0x0001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr int MB_YESNOCANCEL = 0x0003;
inline constexpr int MB_YESNO = 0x0004;
inline constexpr int MB_RETRYCANCEL = 0x0005;
inline constexpr int MB_TYPEMASK = 0x000F;

inline constexpr int MB_ICONHAND = 0x0010;
inline constexpr int MB_ICONERROR = MB_ICONHAND;
inline constexpr int MB_ICONSTOP = MB_ICONHAND;
inline constexpr int MB_ICONQUESTION = 0x0020;
inline constexpr int MB_ICONEXCLAMATION = 0x0030;
inline constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int MB_ICONASTERISK = 0x0040;
inline constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int MB_ICONMASK = 0x00F0;

inline constexpr int MB_DEFBUTTON1 = 0x0000;
inline constexpr int MB_DEFBUTTON2 = 0x0100;
inline constexpr int MB_DEFBUTTON3 = 0x0200;
inline constexpr int MB_DEFBUTTON4 = 0x0300;
inline constexpr int MB_DEFMASK = 0x0F00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// MsgDlgCheck only: the dialog ended without any of its buttons.
inline constexpr int IDOTHER = 8;

// One check box of MsgDlgCheck or InputCopyOwner: its caption and the caller's Boolean it
// starts from and is written back to (usually an option field or a window's field).
struct TCheckItem {
    QString caption;
    std::reference_wrapper<bool> value;
};
using TCheckList = QList<TCheckItem>;

// Shows Text with the buttons, icon and default button of Flags and returns the ID* of the
// button pressed. Pending events run first, so queued repaints and status texts show.
int MsgBox(const QString& text, int flags = MB_OK);

// MsgBox of fmt with its %s, %d, %u, %x, %f, %g, %e and %% directives filled from args in
// order (optional width and precision, "-" to left-align).
int MsgBoxFmt(const QString& fmt, const QVariantList& args, int flags = MB_OK);
[[nodiscard]] QString FormatText(const QString& fmt, const QVariantList& args);

// A message dialog with one check box per entry of checks under the text. Each box starts
// from its variable and writes its final state back however the dialog ends. Returns the
// ID* of the button pressed, IDOTHER when the dialog ended another way.
int MsgDlgCheck(const QString& text, int flags, const TCheckList& checks);
