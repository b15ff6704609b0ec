#include "platform/process/processstart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";
// Set across the restart: "1" followed by the user's own tunables, or "0" when there were none.
constexpr const char* kRestarted = "QV_ALLOCATOR_RESTARTED";

bool kernelOffersLargePages()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string modes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // "always [madvise] never": the allocator asks with madvise, so only "[never]" refuses.
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

void restoreTunables(const char* saved)
{
    if (saved[0] == '1')
        setenv(kTunables, saved + 1, 1);
    else
        unsetenv(kTunables);
    unsetenv(kRestarted);
}

} // namespace

std::optional<std::string> TunablesWithLargePages(std::string_view current)
{
    if (current.find("glibc.malloc.hugetlb") != std::string_view::npos)
        return std::nullopt;
    if (current.empty())
        return std::string(kLargePages);
    return std::string(current) + ':' + kLargePages;
}

void UseLargePageAllocator(char** argv)
{
    if (const char* saved = std::getenv(kRestarted)) {
        const std::string copy(saved);
        restoreTunables(copy.c_str());
        return;
    }
    const char* current = std::getenv(kTunables);
    const std::optional<std::string> next = TunablesWithLargePages(current ? current : "");
    if (!next || !argv || !argv[0] || !kernelOffersLargePages())
        return;
    const std::string saved = current ? std::string("1") + current : std::string("0");
    setenv(kRestarted, saved.c_str(), 1);
    setenv(kTunables, next->c_str(), 1);
    std::fflush(nullptr);
    execv("/proc/self/exe", argv);
    // Not restarted (no /proc, no right to run it again): carry on with the default allocator.
    restoreTunables(saved.c_str());
}
