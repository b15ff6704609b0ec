#pragma once
// The one exception type of the data-access layer, and the info messages that are not errors.
#include <QString>

#include <functional>
#include <source_location>
#include <stdexcept>

// A message the server or driver sent with a successful call: PRINT, RAISERROR with
// severity 10 or less, "Changed database context". Never an error.
struct DbMessage {
    int native = 0;
    QString sqlState;
    QString text;
    int line = 0;
};

using DbMessageCallback = std::function<void(const DbMessage&)>;

class DbError : public std::runtime_error {
public:
    struct Info {
        int native = 0;          // server error number (or the driver's native code)
        QString sqlState;        // five characters; empty for errors of this layer
        QString message;
        int line = 0;            // line in the batch, 0 when unknown
        bool fromServer = false; // false: the driver, the connection or this layer
    };

    explicit DbError(Info info, std::source_location where = std::source_location::current());
    // An error raised by this layer itself (bad use, nothing from the driver).
    static DbError client(const QString& message,
                          std::source_location where = std::source_location::current());

    int native() const { return m_info.native; }
    QString sqlState() const { return m_info.sqlState; }
    QString message() const { return m_info.message; }
    int line() const { return m_info.line; }
    bool fromServer() const { return m_info.fromServer; }
    const Info& info() const { return m_info; }
    const std::source_location& where() const { return m_where; }
    // The user stopped the statement with Esc while it waited on the server (SQLSTATE HY008,
    // operation cancelled); its message is stoppedText().
    bool stopped() const { return m_info.sqlState == stoppedState(); }
    static QString stoppedState();
    static QString stoppedText();

private:
    Info m_info;
    std::source_location m_where;
};

// True when the server refused the statement for want of a right (object, column, database
// or server permission, a database the login may not enter, an agent procedure reserved to
// its roles). Only such a failure may be told as missing privileges.
[[nodiscard]] bool isPermissionError(int native);
[[nodiscard]] bool isPermissionError(const std::exception& e);
