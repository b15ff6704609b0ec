#pragma once
// The process settings every benchmark makes before its application, so that it measures
// what a user gets.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

// What the program's own main sets: the offscreen platform unless another one is set, and
// the local time zone read once (while TZ is unset the C library looks at /etc/localtime
// again on every local-time conversion). Call before the application.
inline void useProgramEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

// Points HOME and XDG_CONFIG_HOME at `home`, so the settings the windows store go to a
// folder of their own, not the user's. Call before the application.
inline void useHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

// The CPU time the process has used so far, in milliseconds.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The shortest of `runs` runs of f, in milliseconds of wall time.
template <class F>
double bestMs(int runs, F&& f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// What a statement of the scripted session waits when it is told to wait delayMs: a sleep
// takes longer under a coarse timer or a loaded host, and that slack is the host's, not the
// program's. Benchmarks whose goal is a multiple of the server's latency compare with this.
inline double servedLatencyMs(int delayMs)
{
    constexpr int kSamples = 200;
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < kSamples; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count() / kSamples;
}
