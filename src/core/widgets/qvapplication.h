#pragma once
// The program's application object. Every event, timer, queued call and the slots they run
// pass through its event delivery, which is the last net under the user's actions: a failure
// that a handler let through is shown, the wait cursor and the Esc state are given back, and
// the program goes on. Without it one server error that a path forgot to catch would end the
// program and every open window with it. The net is not the road: user actions catch and tell
// their own failures with what they were doing.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class TqvApplication final : public QApplication {
public:
    TqvApplication(int& argc, char** argv);
    ~TqvApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Sees the text of every failure the net catches before its box shows; returning false
    // keeps the box from showing (a test harness that has no one to answer it reports a
    // failure instead). Returns the observer it replaces.
    using FailureObserver = std::function<bool(const QString& text)>;
    static FailureObserver setFailureObserver(FailureObserver observer);

    // The message of a failure the net caught while receiver handled an event: the window
    // it happened in, then the failure's text.
    [[nodiscard]] static QString CaughtFailureText(const QObject* receiver, const std::exception& e);

private:
    void installQtTranslations();
    void tell(const QString& text) noexcept;
    void tellOutOfMemory() noexcept;

    // Made before it is needed: when memory has run out, showing it must not need more.
    const QString m_outOfMemory;
    const QByteArray m_outOfMemoryLine;
};
