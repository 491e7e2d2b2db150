#pragma once
#include <filesystem>

// Where an installed Fore Mentor keeps its parts, found from the running executable so that an
// installed tree can be moved as a whole: PREFIX/bin/ holds fore-mentor and fmrtool,
// PREFIX/lib/fore-mentor/ the host programs, PREFIX/share/fore-mentor/ the lesson library.
namespace app {

// The folder of the running executable, from the link `self` (the kernel's /proc/self/exe), or
// where that is missing from the name the program was started by; empty when neither tells.
// Before the program changes its working folder, since that name may be relative.
std::filesystem::path own_folder(const std::filesystem::path& self = "/proc/self/exe");

// PREFIX of the tree that `folder` (a program's own folder) belongs to: the parent of bin/,
// the grandparent of lib/fore-mentor/.
std::filesystem::path install_prefix(const std::filesystem::path& folder);

// PREFIX/share/fore-mentor of the running program; empty when own_folder() is.
std::filesystem::path installed_share_folder();

// The lesson library in it, from which the per-user home is made.
std::filesystem::path installed_library();

}  // namespace app
