// Console voice of korvid: every message goes through ShowMsg, and a fatal
// command error ends the run by throwing RunExit.
#ifndef KORVID_CONTEXT_CONSOLE_H_
#define KORVID_CONTEXT_CONSOLE_H_

#include <cstddef>
#include <string>

/// printf-style message to standard output, converted from Windows-1252 to
/// code page 850 for the ten German special characters, then flushed.
/// Formats into 4000 bytes; longer messages are cut. Returns bytes written.
int ShowMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Converts the ten Windows-1252 special characters of a message to code
/// page 850 in place; every other byte passes unchanged.
void ConvertToCp850(char* text, std::size_t length);

/// Thrown by a command whose error ends the run; only the top level catches
/// it, finishes the outputs and returns `status` as the exit status.
struct RunExit {
  int status;
};

#endif  // KORVID_CONTEXT_CONSOLE_H_
