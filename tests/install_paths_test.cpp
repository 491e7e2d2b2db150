// Where an installed program finds its parts: its own folder, with /proc or without it.
#include "app/install_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallPaths, OwnFolderIsFoundWithoutProc) {
  const auto by_proc = app::own_folder();
  ASSERT_FALSE(by_proc.empty());
  EXPECT_TRUE(std::filesystem::exists(by_proc / "install_paths_test"));
  // Where /proc/self/exe is missing the name the program was started by tells the same.
  EXPECT_EQ(app::own_folder("/no/such/proc/self/exe"), by_proc);
}

TEST(InstallPaths, PrefixOfBinAndOfTheHostProgramsFolder) {
  EXPECT_EQ(app::install_prefix("/opt/fm/bin"), "/opt/fm");
  EXPECT_EQ(app::install_prefix("/opt/fm/lib/fore-mentor"), "/opt/fm");
}

}  // namespace
