#include "app/install_paths.h"

#include <sys/auxv.h>

#include <system_error>

namespace app {

namespace fs = std::filesystem;

fs::path own_folder(const fs::path& link) {
  std::error_code ec;
  auto self = fs::read_symlink(link, ec);
  if (!ec) return self.parent_path();
  // No /proc (a container or chroot without it): the file name the program was started by, as
  // the kernel passed it in, made absolute from the folder it was started in.
  const auto* started_as = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started_as == nullptr || *started_as == '\0') return {};
  self = fs::weakly_canonical(fs::absolute(started_as, ec), ec);
  return ec ? fs::path() : self.parent_path();
}

fs::path install_prefix(const fs::path& folder) {
  if (folder.filename() == "fore-mentor" && folder.parent_path().filename() == "lib") {
    return folder.parent_path().parent_path();
  }
  return folder.parent_path();
}

fs::path installed_share_folder() {
  const fs::path here = own_folder();
  return here.empty() ? fs::path() : install_prefix(here) / "share/fore-mentor";
}

fs::path installed_library() {
  const fs::path share = installed_share_folder();
  return share.empty() ? fs::path() : share / "library";
}

}  // namespace app
