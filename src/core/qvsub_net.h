#pragma once
// What the news check asks of the network: whether the machine is online, and the
// modification time and size of a web page, asked without fetching the page.
#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// False only when the system knows the machine is offline: no reachability backend says so
// and no network interface besides loopback is up.
[[nodiscard]] bool IsInternetConnected();

// The page's Last-Modified time in local time and its Content-Length. Both stay 0 (an invalid
// time and 0) unless the server answered with both headers.
struct TUrlFileInfo {
    QDateTime LastModified;
    qint32 Size = 0;
};

// Asks URL with a HEAD request past every cache and calls done with the answer once it came,
// or with zeros when the address is not a web address, no server answered or the request
// failed. done runs later on context's thread, never before this returns, and not at all once
// context is gone.
void GetUrlFileInfo(const QString& URL, QObject* context, std::function<void(const TUrlFileInfo&)> done);

// Time's date and time read as UTC, converted to local time; an invalid time stays invalid.
[[nodiscard]] QDateTime SystemTimeToLocalDateTime(const QDateTime& Time);
