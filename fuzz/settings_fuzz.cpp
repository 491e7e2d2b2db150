// Any bytes as "printer.dat": loading the settings and setting the display up by them must run
// clean on each kind of adapter, and the choices saved must load again as they were.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "display_state/display_state.h"
#include "fuzz_folder.h"
#include "library/file_location.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "shell/display_setup.h"
#include "shell/settings.h"

namespace {

struct Disk {
  fuzz_support::TempFolder folder{"fm-settings-fuzz-"};
  // One machine for each layout of the display state: VGA, CGA and Hercules.
  std::array<std::unique_ptr<pc::Machine>, 3> machines;
  Disk() {
    const int adapters[] = {9, 1, 7};
    for (std::size_t i = 0; i < machines.size(); ++i) {
      pc::MachineConfig c;
      c.adapter = adapters[i];
      c.fixed_disk = folder.path();
      c.virtual_clock = true;
      machines[i] = std::make_unique<pc::Machine>(c);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Disk disk;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  for (auto& machine : disk.machines) {
    fuzz_support::write_file(disk.folder.path() / "printer.dat", input);
    pc::MachineScope scope(*machine);
    display_state_reset();
    pc::dos_change_dir("C:\\");

    app_state state;
    state.drive_config = drive_fixed_disk;
    state.home_directory = "C:\\";
    if (load_settings(state) != 1) __builtin_trap();  // the file is there
    display_setup(state);
    // A choice from the table forces its adapter; any other keeps the one detected.
    const int16_t forced = state.video_choice > 0 && state.video_choice <= 9
                               ? video_table[static_cast<std::size_t>(state.video_choice)].adapter
                               : static_cast<int16_t>(machine->config().adapter);
    if (display_state().display_adapter != forced) __builtin_trap();

    save_settings(state);
    app_state again;
    if (load_settings(again) != 1 || again.printer_choice != state.printer_choice ||
        again.video_choice != state.video_choice)
      __builtin_trap();
  }
  display_state_reset();
  return 0;
}
