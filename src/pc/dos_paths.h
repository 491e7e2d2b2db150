#pragma once
// Resolution of DOS names to host paths inside the drives' folders; for the DOS services only.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {

// A DOS name taken apart: its drive and its directory components, upper case, from the root.
struct DosPath {
  int drive = 0;
  std::vector<std::string> parts;
  std::string leaf;  // the last component as given when it named an entry ("" for ".", "..", root)
};

// The folder of a drive's root, or nothing when the drive does not exist.
std::optional<std::filesystem::path> drive_root(const Machine& m, int drive);

// Parses `name` against the current drive and directory. With `allow_wildcards` the last
// component may be a wildcard pattern. Nothing when the name is malformed, leaves the root or
// names a drive that does not exist.
std::optional<DosPath> parse_dos_path(Machine& m, const std::string& name, bool allow_wildcards);

// An existing host entry with what one look-up tells of it (links followed).
struct HostEntry {
  std::filesystem::path path;
  bool is_folder = false;
  bool is_file = false;  // a regular file
  uint64_t size = 0;     // of a regular file
};

// Looks `path` up once; nothing when it does not exist.
std::optional<HostEntry> host_entry(const std::filesystem::path& path);

// The host entry of `dos_name` in `folder` (case-insensitive, visible DOS names only).
std::optional<HostEntry> find_entry(const std::filesystem::path& folder,
                                    const std::string& dos_name);

// The host entry of the last component; nothing when one of the components is missing.
std::optional<HostEntry> resolve_existing(const Machine& m, const DosPath& path);

// The host folder holding the last component (which need not exist), and that component.
struct HostTarget {
  std::filesystem::path folder;
  std::string name;                // the last component as given, case kept
  std::optional<HostEntry> entry;  // the existing host entry of that name
};
std::optional<HostTarget> resolve_target(const Machine& m, const DosPath& path);

// Visible entries of a host folder, by DOS name (upper case) in sorted order.
struct DosEntry {
  std::string name;
  std::filesystem::path host;
};
std::vector<DosEntry> list_entries(const std::filesystem::path& folder);

std::string to_upper(std::string s);
// "\" for the root, "\A\B" otherwise.
std::string join_dos_dir(const std::vector<std::string>& parts);

}  // namespace pc
