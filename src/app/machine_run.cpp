#include "app/machine_run.h"

#include "app/hosts.h"
#include "shell/program.h"

namespace app {

const std::filesystem::path& home_folder(const Options& o) {
  return o.data.empty() ? o.floppy_a.front() : o.data;
}

pc::MachineConfig machine_config(const Options& o, std::function<void(uint8_t)> printer_sink) {
  pc::MachineConfig c;
  c.adapter = o.adapter;
  c.numlock = o.numlock;
  c.fixed_disk = o.data;
  c.floppy_a.diskettes = o.floppy_a;
  c.floppy_b.diskettes = o.floppy_b;
  const HostRow* host = host_named(o.ui);
  c.virtual_clock = host && host->virtual_clock;
  c.printer_sink = std::move(printer_sink);
  return c;
}

int run_machine(const pc::MachineConfig& config, pc::Host& host,
                const std::function<void(const pc::Machine&)>& ended) {
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  machine.set_host(&host);
  int status = 0;
  try {
    fore_mentor_main();
  } catch (const pc::PowerOff& off) {
    status = off.exit_status;
  }
  machine.set_host(nullptr);
  if (ended) ended(machine);
  return status;
}

const char* version() { return FM_VERSION; }

}  // namespace app
