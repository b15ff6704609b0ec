/*
 * Checks how the process picks glibc's large-page malloc setting through GLIBC_TUNABLES. One test
 * compares the computed tunables string directly. The other starts this same binary again with a
 * prepared environment, and the child calls UseLargePageAllocator and prints what it sees before
 * and after. The parent then judges that printed text, so the wording of the child's output and
 * the parent's expected strings must change together.
 */
#include "platform/process/processstart.h"
#include "support/qvtest.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <vector>

namespace processstart_test {

namespace {

TEST(LargePageAllocator, TunablesKeepTheUsersOwnChoice)
{
    struct Case {
        const char* current;
        std::optional<std::string> expected;
    };
    // An empty value gets the setting alone, and an unrelated tunable is kept with the setting
    // joined on by a colon. Any hugetlb entry already there, whether 0 or 2, yields nullopt.
    const Case cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TunablesWithLargePages(c.current), c.expected) << c.current;
}

bool kernelOffersLargePages()
{
    // The kernel puts brackets round the mode in force, as in "always [madvise] never". A file
    // that cannot be opened counts as not offered.
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return f.open(QIODevice::ReadOnly) && !f.readAll().contains("[never]");
}

// Run by the test below in a child process of this binary: reports the environment it runs
// with, restarts when it should (and then reports again), and reports what its own children get.
TEST(LargePageAllocator, ChildReport)
{
    if (qEnvironmentVariableIsEmpty("QV_LARGE_PAGES_CHILD"))
        GTEST_SKIP() << "runs only as the child of RestartsOnceAndGivesTheEnvironmentBack";
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    // Each argument in cmdline ends with a NUL, so the split leaves one empty piece at the end
    // that is no argument.
    QList<QByteArray> args = cmdline.readAll().split('\0');
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    // The pointers lead into the buffers of args, which must stay alive and unchanged while argv
    // is in use.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* marker = std::getenv("QV_ALLOCATOR_RESTARTED");
    const char* at = std::getenv("GLIBC_TUNABLES");
    std::printf("started with %s, %s\n", at ? at : "(unset)", marker ? "restarted" : "not restarted");
    UseLargePageAllocator(argv.data());
    const char* now = std::getenv("GLIBC_TUNABLES");
    std::printf("children get %s, marker %s\n", now ? now : "(unset)",
                std::getenv("QV_ALLOCATOR_RESTARTED") ? "set" : "unset");
}

TEST(LargePageAllocator, RestartsOnceAndGivesTheEnvironmentBack)
{
    if (!kernelOffersLargePages())
        GTEST_SKIP() << "the kernel offers no transparent huge pages";
    struct Case {
        const char* tunables;   // nullptr: unset
        const char* startedWith;
        const char* childrenGet;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1, restarted", "children get (unset), marker unset"},
        {"glibc.malloc.arena_max=4", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1, restarted",
         "children get glibc.malloc.arena_max=4, marker unset"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0, not restarted",
         "children get glibc.malloc.hugetlb=0, marker unset"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_LARGE_PAGES_CHILD"), QStringLiteral("1"));
        // A marker inherited from the caller would make the first start look like a restarted one.
        env.remove(QStringLiteral("QV_ALLOCATOR_RESTARTED"));
        if (c.tunables)
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.tunables));
        else
            env.remove(QStringLiteral("GLIBC_TUNABLES"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The filter keeps the child from running this test and starting children of its own.
        p.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=LargePageAllocator.ChildReport")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        // A skipped test exits with 0 too, so the output checks below are what prove the child
        // reported.
        EXPECT_EQ(p.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains(QByteArray("started with ") + c.startedWith)) << out.constData();
        EXPECT_TRUE(out.contains(c.childrenGet)) << out.constData();
        // Restarted at most once: only one process reaches the end of the test.
        EXPECT_EQ(out.count("children get"), 1) << out.constData();
    }
}

} // namespace

} // namespace processstart_test
