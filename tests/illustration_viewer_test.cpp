#include "viewer/illustration_viewer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/viewer_harness.h"

namespace {

using namespace viewer_harness;
using Seen = std::vector<std::string>;

class Illustrations : public Library {
 protected:
  void lay_out() {
    add("LESSON", "LESSON1.FMR", lesson(1), {"one"});
    add("ILLUS", "ILL1.FMR", illustration({{"Next", "ILL2.FMR"}, {"Gone", "GONE.FMR"}}),
        {"ill a", "ill b"});
    add("ILLUS", "ILL2.FMR", illustration({{"Back", "ILL1.FMR"}}), {"ill2 a"});
    std::ofstream(home_.path() / "ILLUS" / "BAD.FMR", std::ios::binary) << "bad";
    start();
    pc::video_set_mode(6);
  }
};

TEST_F(Illustrations, FunctionKeysReplaceTheIllustration) {
  lay_out();
  std::string name = "ill1.fmr";
  keys({ext(key::f2), ext(key::f3), ext(key::right), ext(key::right), ext(key::f1), ext(key::f1),
        ext(key::end), plain(key::escape)});
  show_illustration(state_, name);
  // F2 names a missing file and F3 nothing; Right on the last page ends the wait and does
  // nothing more; F1 replaces the illustration at its page 1.
  EXPECT_EQ(host_.seen, (Seen{"ILL1.FMR:1", "ILL1.FMR:1", "ILL1.FMR:1", "ILL1.FMR:2", "ILL1.FMR:2",
                              "ILL2.FMR:1", "ILL1.FMR:1", "ILL1.FMR:1"}));
  EXPECT_EQ(name, "ILL1.FMR");
}

TEST_F(Illustrations, MissingIllustrationEndsAtOnce) {
  lay_out();
  std::string name = "NONE.FMR";
  show_illustration(state_, name);
  EXPECT_TRUE(host_.seen.empty());
}

TEST_F(Illustrations, DamagedIllustrationIsBlankUntilEsc) {
  lay_out();
  std::string name = "BAD.FMR";
  keys({ext(key::f1), plain(key::escape)});
  show_illustration(state_, name);
  EXPECT_EQ(host_.seen, (Seen{"blank", "blank"}));
}

TEST_F(Illustrations, FunctionKeyNeedsALocatableTarget) {
  lay_out();
  auto keys =
      key_list_build(*info_build(illustration({{"Next", "ILL2.FMR"}, {"Gone", "GONE.FMR"}})));
  std::string name = "ILL1.FMR";
  EXPECT_EQ(illustration_function_key(state_, keys.get(), key::f2, name), 0);
  EXPECT_EQ(illustration_function_key(state_, keys.get(), key::f3, name), 0);
  EXPECT_EQ(illustration_function_key(state_, keys.get(), key::home, name), 0);
  EXPECT_EQ(name, "ILL1.FMR");
  EXPECT_EQ(illustration_function_key(state_, keys.get(), key::f1, name), 1);
  EXPECT_EQ(name, "ILL2.FMR");
  EXPECT_EQ(pc::dos_get_cwd(), "C:\\ILLUS");
}

}  // namespace
