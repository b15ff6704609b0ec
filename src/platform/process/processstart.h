#pragma once
// How the process sets itself up before anything else runs.
#include <optional>
#include <string>
#include <string_view>

// The C library settings (the GLIBC_TUNABLES value) that let its allocator back large blocks
// with transparent huge pages, given the current value; nothing when the current value already
// says something about them, so a user's own choice stands.
std::optional<std::string> TunablesWithLargePages(std::string_view current);

// Starts the program again, once, with the allocator using transparent huge pages, when the
// kernel offers them and the environment does not choose otherwise. The program's results,
// scripts and clipboard texts live in blocks of tens of megabytes, and with 4 KiB pages their
// first touch costs a page fault per page: about a fifth of a second for a 10 MB script in
// the editor. The setting is read only when a process starts, hence the restart. After it the
// environment is given back as it was, so child programs inherit the user's own. Call first
// thing in main, with main's argv; it returns when there is nothing to do or the restart
// failed, and does not return when the restart happens.
void UseLargePageAllocator(char** argv);
