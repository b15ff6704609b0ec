#pragma once
// How a failure reaches the user: one error box with the failure's own text (the server's
// message for a DbError), after a line that says what the user was doing, when known.
#include <QString>

#include <exception>
#include <functional>

// The text of a failure as the user reads it: the server's (or driver's) message of a
// DbError, the message of the program's own exceptions.
[[nodiscard]] QString ErrorText(const std::exception& e);

// context, then the failure's text on the next line; the failure alone without a context.
[[nodiscard]] QString ErrorMessage(const std::exception& e, const QString& context = QString());

// The headline for a read the server refused or that failed: "権限が不足している為、情報を表示する
// 事が出来ません。" only for a permission error, otherwise whatFailed ("ジョブ一覧を読み込めません
// でした。"); then, when given, what the failure kept from happening on its own line
// ("データベース Sales を開けませんでした。"); the server's text follows last either way.
[[nodiscard]] QString ReadFailureMessage(const std::exception& e, const QString& whatFailed,
                                         const QString& consequence = QString());
[[nodiscard]] QString NoRightsText();

// Shows ErrorMessage in an error box.
void ShowErrorBox(const std::exception& e, const QString& context = QString());

// Runs a read the user's action needs: a failure is told once, as ReadFailureMessage(e,
// whatFailed, consequence) in an error box, and ends that action without a further word
// (SilentAbort).
void RunRead(const std::function<void()>& read, const QString& whatFailed, const QString& consequence = QString());
// The same for a read whose failure ends only itself (a pick list, a lookup): told alike,
// then false instead of the abort.
bool TryRead(const std::function<void()>& read, const QString& whatFailed);

// Runs a step of a user's action that changes or writes something: a failure is told under
// whatFailed ("データベース Sales を復元できませんでした。"), then, when given, what it kept from
// happening on its own line, then the failure's text, and ends the action without a further
// word (SilentAbort). It blames no missing privileges: the headline says what was refused.
void RunStep(const std::function<void()>& step, const QString& whatFailed, const QString& consequence = QString());

// Opens a window from a list: a failure the window did not tell itself is told under
// notOpened ("ログイン bob を開けませんでした。") and ends the caller's action without a
// further word (SilentAbort), as a window that told its own failure does.
void RunOpen(const std::function<void()>& open, const QString& notOpened);

// Runs a user's action: SilentAbort ends it without a word (the user already saw why), any
// other failure is shown once with context. False when the action did not run through.
bool RunUserAction(const std::function<void()>& action, const QString& context = QString());
