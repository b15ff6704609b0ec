// Every benchmark starts the way the program does, with the allocator the program's main
// chooses, so its figures are what a user gets. Run from the start-up array, before main,
// because the choice needs the command line and is made once per process.
#include "platform/process/processstart.h"

namespace {

void startLikeTheProgram(int, char** argv, char**)
{
    UseLargePageAllocator(argv);
}

// The C library calls start-up array entries with main's argc, argv and environment.
[[gnu::section(".init_array"), gnu::used]] void (*const kStart)(int, char**, char**) = &startLikeTheProgram;

} // namespace
