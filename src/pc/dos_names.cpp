// DOS names: 8.3 validity, wildcard matching, and their resolution inside the drives' folders.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "pc/dos.h"
#include "pc/dos_paths.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

bool is_name_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  return std::isalnum(u) != 0 || (c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits at the one '.' allowed; false when there are more.
bool split_name(const std::string& name, std::string& base, std::string& ext, bool& has_dot) {
  auto dot = name.find('.');
  has_dot = dot != std::string::npos;
  base = name.substr(0, dot);
  ext = has_dot ? name.substr(dot + 1) : std::string();
  return ext.find('.') == std::string::npos;
}

bool valid_part(const std::string& part, std::size_t min, std::size_t max, bool wildcards) {
  if (part.size() < min || part.size() > max) return false;
  return std::all_of(part.begin(), part.end(), [&](char c) {
    return is_name_char(c) || (wildcards && (c == '?' || c == '*'));
  });
}

bool valid_pattern(const std::string& pattern) {
  std::string base, ext;
  bool has_dot = false;
  if (!split_name(pattern, base, ext, has_dot)) return false;
  return valid_part(base, 1, 8, true) && valid_part(ext, 0, 3, true);
}

// A part of a pattern in the fixed-width form of a directory entry: '*' becomes '?' up to the
// end, short parts are padded with blanks.
std::string pattern_field(const std::string& part, std::size_t width) {
  std::string field;
  for (char c : part) {
    if (field.size() == width) break;
    if (c == '*') {
      field.append(width - field.size(), '?');
      break;
    }
    field.push_back(upper(c));
  }
  field.append(width - field.size(), ' ');
  return field;
}

std::string name_field(const std::string& part, std::size_t width) {
  std::string field;
  for (char c : part) field.push_back(upper(c));
  field.resize(width, ' ');
  return field;
}

}  // namespace

std::string to_upper(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}

std::string join_dos_dir(const std::vector<std::string>& parts) {
  if (parts.empty()) return "\\";
  std::string out;
  for (const auto& p : parts) out += "\\" + p;
  return out;
}

bool dos_valid_name(const std::string& name) {
  std::string base, ext;
  bool has_dot = false;
  if (!split_name(name, base, ext, has_dot)) return false;
  return valid_part(base, 1, 8, false) && valid_part(ext, has_dot ? 1 : 0, 3, false);
}

bool dos_name_matches(const std::string& pattern, const std::string& name) {
  if (!valid_pattern(pattern) || !dos_valid_name(name)) return false;
  std::string pbase, pext, nbase, next;
  bool pdot = false, ndot = false;
  split_name(pattern, pbase, pext, pdot);
  split_name(name, nbase, next, ndot);
  std::string want = pattern_field(pbase, 8) + (pattern == "*" ? "???" : pattern_field(pext, 3));
  std::string have = name_field(nbase, 8) + name_field(next, 3);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

std::optional<fs::path> drive_root(const Machine& m, int drive) {
  const MachineConfig& c = m.config();
  const DisketteDrive* floppy = drive == 0 ? &c.floppy_a : drive == 1 ? &c.floppy_b : nullptr;
  if (floppy != nullptr) {
    if (floppy->diskettes.empty()) return std::nullopt;
    return floppy->diskettes[floppy->inserted % floppy->diskettes.size()];
  }
  if (drive == 2 && !c.fixed_disk.empty()) return c.fixed_disk;
  return std::nullopt;
}

std::optional<DosPath> parse_dos_path(Machine& m, const std::string& name, bool allow_wildcards) {
  if (name.empty()) return std::nullopt;
  DosPath path;
  path.drive = m.dos_state().current_drive;
  std::string rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = upper(rest[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    path.drive = letter - 'A';
    rest.erase(0, 2);
  }
  if (!drive_root(m, path.drive)) return std::nullopt;

  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (!rest.empty() && is_separator(rest[0])) {
    rest.erase(0, 1);
  } else {
    // Relative to the drive's current directory.
    const std::string& cwd = m.dos_state().cwd[static_cast<std::size_t>(path.drive)];
    std::size_t start = 1;
    while (start < cwd.size()) {
      std::size_t end = cwd.find('\\', start);
      if (end == std::string::npos) end = cwd.size();
      path.parts.push_back(cwd.substr(start, end - start));
      start = end + 1;
    }
  }
  if (rest.empty()) return path;

  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string part = rest.substr(start, end - start);
    bool last = end == rest.size();
    path.leaf.clear();
    if (part.empty()) return std::nullopt;
    if (part == "..") {
      if (path.parts.empty()) return std::nullopt;
      path.parts.pop_back();
    } else if (part != ".") {
      bool ok = (allow_wildcards && last) ? valid_pattern(part) : dos_valid_name(part);
      if (!ok) return std::nullopt;
      path.parts.push_back(to_upper(part));
      path.leaf = part;
    }
    if (last) break;
    start = end + 1;
  }
  return path;
}

std::vector<DosEntry> list_entries(const fs::path& folder) {
  std::vector<DosEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string host_name = it->path().filename().string();
    if (dos_valid_name(host_name)) entries.push_back({to_upper(host_name), it->path()});
  }
  std::sort(entries.begin(), entries.end(), [](const DosEntry& a, const DosEntry& b) {
    return a.name != b.name ? a.name < b.name : a.host < b.host;
  });
  // Host names differing only in case are one DOS name: the first of them is the one seen.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const DosEntry& a, const DosEntry& b) { return a.name == b.name; }),
                entries.end());
  return entries;
}

std::optional<HostEntry> host_entry(const fs::path& path) {
  // One stat tells the kind and the size.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  HostEntry entry;
  entry.path = path;
  entry.is_folder = S_ISDIR(st.st_mode);
  entry.is_file = S_ISREG(st.st_mode);
  if (entry.is_file) entry.size = static_cast<uint64_t>(st.st_size);
  return entry;
}

std::optional<HostEntry> find_entry(const fs::path& folder, const std::string& dos_name) {
  std::string wanted = to_upper(dos_name);
  // Of host names that differ only in case the one in capitals sorts first, so when it exists it
  // is the one seen, and the folder need not be listed (a large folder would be, at every open).
  if (dos_valid_name(wanted)) {
    if (auto direct = host_entry(folder / wanted)) return direct;
  }
  for (auto& e : list_entries(folder)) {
    if (e.name == wanted) return host_entry(e.host);
  }
  return std::nullopt;
}

std::optional<HostEntry> resolve_existing(const Machine& m, const DosPath& path) {
  auto root = drive_root(m, path.drive);
  if (!root) return std::nullopt;
  if (!path.parts.empty()) {
    // Every component in capitals at once: when that path exists, each component is the entry
    // that find_entry would take (see there), and one look-up replaces one a component.
    fs::path direct = *root;
    bool plain = true;
    for (const std::string& part : path.parts) {
      plain = plain && dos_valid_name(part);
      direct /= part;
    }
    if (plain) {
      if (auto entry = host_entry(direct)) return entry;
    }
  }
  auto entry = host_entry(*root);
  if (!entry || !entry->is_folder) return std::nullopt;
  for (const std::string& part : path.parts) {
    if (!entry->is_folder) return std::nullopt;
    entry = find_entry(entry->path, part);
    if (!entry) return std::nullopt;
  }
  return entry;
}

std::optional<HostTarget> resolve_target(const Machine& m, const DosPath& path) {
  if (path.parts.empty() || path.leaf.empty()) return std::nullopt;
  DosPath parent = path;
  parent.parts.pop_back();
  auto folder = resolve_existing(m, parent);
  if (!folder || !folder->is_folder) return std::nullopt;
  HostTarget target;
  target.folder = folder->path;
  target.name = path.leaf;
  target.entry = find_entry(folder->path, path.parts.back());
  return target;
}

}  // namespace pc
