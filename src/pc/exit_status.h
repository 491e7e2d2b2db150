#pragma once

// The exit statuses of Fore Mentor's programs, in one list: a host ends a run with one of them
// (PowerOff), the programs return them, and the manual page's EXIT STATUS says what each means.
namespace pc::exit_status {

constexpr int ended = 0;           // the program ended by itself, or was closed or stopped
constexpr int cannot_run = 1;      // no display, no terminal, no home folder, nobody to type
constexpr int bad_usage = 2;       // a bad option or script line, a printer file not writable
constexpr int script_ran_out = 3;  // a headless script ran out while the program was idle
constexpr int out_of_memory = 4;   // memory ran out; the settings are left as they were

// A run ended by a signal (SIGTERM, SIGHUP, SIGINT), as a shell reports it.
constexpr int by_signal(int signal) { return 128 + signal; }

}  // namespace pc::exit_status
