#pragma once
#include <functional>
#include <string>

#include "app/machine_run.h"
#include "app/options.h"
#include "pc/machine.h"

// Running the tutorial on a virtual PC made from the command line, shown by one host, with the
// printer's output in files: the raw stream (--printer) or pages and jobs (--print-to).
namespace app {

// Runs the program until it ends or the host ends the run; the exit status. `notice` hears what
// the person at the host should be told (where a print job went, or why it failed; without a
// notice a failed print is told on standard error); `ended` sees the machine once the program has
// ended (what it answered to a close request). Memory that runs out ends the run with
// out_of_memory_end.
int run_program(const Options& o, pc::Host& host,
                const std::function<void(const std::string&)>& notice = nullptr,
                const std::function<void(const pc::Machine&)>& ended = nullptr);

// Readies the process as every program of the tutorial runs: a write past the file-size limit
// (ulimit -f) fails as a full disk does, the failure said and the run going on, rather than
// ending the run by SIGXFSZ with a file cut short and the settings not saved; and what goes to
// standard error is cleaned of control characters (a path or a folder's name may hold an escape
// sequence that would steer the terminal).
void prepare_process();

// Says on standard error that memory ran out, and answers the exit status for it (4). The run
// ends before the program writes anything back: printer.dat stays as it was.
int out_of_memory_end();

}  // namespace app
