// The command line (app::parse_options): what each option reads, and every refusal with its
// message, as fore-mentor says it.
#include "app/options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "support/test_support.h"

namespace {

// Cuts the line at spaces into the arguments a shell would pass; runs of spaces give no empty
// words, and an empty line gives an empty list.
std::vector<std::string> words(const std::string& line, const std::string& folder) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    // The folder is put in after the cutting, so a path with a space in it stays one argument.
    // "--floppy A=@,@" becomes two words, with both marks in the second replaced.
    for (std::size_t at; (at = word.find('@')) != std::string::npos;) word.replace(at, 1, folder);
    if (!word.empty()) out.push_back(word);
    start = end + 1;
  }
  return out;
}

TEST(Options, RefusalsSayWhatIsWrong) {
  struct Case {
    const char* line;  // @ stands for a folder that is there
    const char* error;
  };
  // The messages are compared whole, so a change of wording in the parser has to be made here too.
  // Some cases pair up: a value missing after a space or after "=" gives the same message, and
  // "9x" is refused although it starts with a valid number. "--script s --out @ --scale integer"
  // is refused because the script already chose headless, and "--graphics kitty" because the
  // default is the window.
  const Case cases[] = {
      {"--bogus", "unknown option --bogus"},
      {"-x", "unknown option -x"},
      {"--fullscreen=yes", "unknown option --fullscreen=yes"},
      {"--data", "--data needs a value"},
      {"--data=", "--data needs a value"},
      {"--data /no/such/folder", "--data /no/such/folder: no such folder"},
      {"--ui tv", "--ui takes window, terminal or headless, not tv"},
      {"--adapter 4", "--adapter takes 9 (VGA), 3 (EGA), 2 (MCGA), 1 (CGA) or 7 (Hercules), not 4"},
      {"--adapter 9x",
       "--adapter takes 9 (VGA), 3 (EGA), 2 (MCGA), 1 (CGA) or 7 (Hercules), not 9x"},
      {"--numlock yes", "--numlock takes on or off, not yes"},
      {"--paper a5", "--paper takes letter or a4, not a5"},
      {"--floppy C=x", "--floppy takes A=DIR[,DIR...] or B=DIR[,DIR...], not C=x"},
      {"--floppy A=@,/no/such", "--floppy: /no/such: no such folder"},
      {"--floppy B=@", "--floppy B= needs a drive A: as well"},
      {"--scale big", "--scale takes aspect, integer or stretch, not big"},
      {"--mouse on", "--mouse takes keys or off, not on"},
      {"--graphics ascii", "--graphics takes auto, kitty, sixel or symbols, not ascii"},
      {"--window-size 300x240", "--window-size takes WIDTHxHEIGHT (at least 320x240), not 300x240"},
      {"--window-size 800", "--window-size takes WIDTHxHEIGHT (at least 320x240), not 800"},
      {"--ui headless", "--ui headless needs --script FILE and --out DIR"},
      {"--ui headless --script s", "--ui headless needs --script FILE and --out DIR"},
      {"--script s --out @ --scale integer",
       "--scale, --fullscreen, --window-size and --mouse belong to the window"},
      {"--ui terminal --fullscreen",
       "--scale, --fullscreen, --window-size and --mouse belong to the window"},
      {"--graphics kitty", "--graphics and --reader belong to --ui terminal"},
      {"--ui window --out @", "--script and --out belong to --ui headless"},
      {"--ui terminal --script s", "--script and --out belong to --ui headless"},
  };
  // The folder must exist while the cases run: in "--floppy A=@,/no/such" the first folder has to
  // pass for the message to name the second, and "--floppy B=@" has to get as far as the missing
  // drive A:.
  test_support::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh string for each case, so a message left from the one before cannot satisfy the
    // comparison.
    std::string error;
    EXPECT_FALSE(app::parse_options(words(c.line, folder.path().string()), error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, ValuesAreRead) {
  test_support::TempDir folder;
  const std::string d = folder.path().string();
  // Parses a line that should be accepted. A refusal is recorded with its message, and default
  // options are returned in place of the missing value, so the remaining checks still run.
  auto parse = [&](const std::string& line) {
    std::string error;
    auto o = app::parse_options(words(line, d), error);
    EXPECT_TRUE(o) << line << ": " << error;
    return o.value_or(app::Options{});
  };
  const app::Options defaults = parse("");
  EXPECT_EQ(defaults.ui, "window");
  EXPECT_EQ(defaults.adapter, 9);
  EXPECT_FALSE(defaults.numlock);
  EXPECT_EQ(defaults.scale, scale::ScaleMode::aspect);
  EXPECT_EQ(defaults.graphics, term::Graphics::automatic);

  EXPECT_EQ(parse("--script s --out @").ui, "headless");  // a script means headless
  // The same three options in their "=" form, this time with the host named outright.
  EXPECT_EQ(parse("--ui=headless --script=s --out=@").script, "s");
  EXPECT_EQ(parse("--ui terminal").ui, "terminal");
  EXPECT_EQ(parse("--adapter 7").adapter, 7);
  EXPECT_TRUE(parse("--numlock on").numlock);
  EXPECT_EQ(parse("--paper=a4").paper, "a4");
  // The printer file does not exist here and is accepted as it stands, whereas the folders on the
  // next two lines are given as one that is there.
  EXPECT_EQ(parse("--printer p.out").printer, "p.out");
  EXPECT_EQ(parse("--print-to @").print_to, d);
  EXPECT_EQ(parse("--data @").data, d);
  EXPECT_EQ(parse("--scale integer").scale, scale::ScaleMode::integer);
  EXPECT_EQ(parse("--scale=stretch").scale, scale::ScaleMode::stretch);
  EXPECT_TRUE(parse("--fullscreen").fullscreen);
  EXPECT_TRUE(parse("--mouse keys").mouse_keys);
  EXPECT_EQ(parse("--ui terminal --graphics sixel").graphics, term::Graphics::sixel);
  // The capital X is accepted as well as the small one used in the message.
  const app::Options sized = parse("--window-size 800X600");
  EXPECT_EQ(sized.window_width, 800);
  EXPECT_EQ(sized.window_height, 600);
  // The drive letter may be small, and a list is split at its commas. The same folder given twice
  // counts as two entries.
  const app::Options drives = parse("--floppy a=@,@ --floppy B=@");
  EXPECT_EQ(drives.floppy_a.size(), 2u);
  EXPECT_EQ(drives.floppy_b.size(), 1u);
  // --help and --version end the reading of the rest: nothing else is checked.
  EXPECT_TRUE(parse("--help --ui headless").help);
  EXPECT_TRUE(parse("-h").help);
  EXPECT_TRUE(parse("--version --graphics kitty").version);
}

TEST(Options, EachOptionIsListedOnceAndReadByItsRow) {
  // --ui has a row a host and --floppy one a drive; any other name twice would be read by the
  // first row only.
  std::map<std::string, int> rows;
  // The name is the text up to the first space, so rows that differ just in their value count
  // together. Without a space, find gives npos and substr keeps the whole text.
  for (const auto& o : app::option_help()) ++rows[o.option.substr(0, o.option.find(' '))];
  for (const auto& [name, count] : rows) {
    if (name == "--ui" || name == "--floppy") continue;
    EXPECT_EQ(count, 1) << name;
  }
  for (const auto& h : app::hosts()) {
    SCOPED_TRACE(h.name);
    // The lookup by name must agree with the flag both ways: a host that may be chosen is found,
    // and one that may not is not.
    EXPECT_EQ(app::host_named(h.name) != nullptr, h.chosen_by_ui);
    // A row without a reader would be listed in the help yet have nothing to take its value.
    for (const auto& o : h.options) EXPECT_NE(o.read, nullptr) << o.option;
  }
}

TEST(Options, HelpListsEveryOptionAndEachHostsKeys) {
  const std::string help = app::usage();
  // The search uses the option text from the same table that the listing test counts, so a row
  // added there is covered here without a change.
  for (const auto& o : app::option_help())
    EXPECT_NE(help.find(o.option), std::string::npos) << o.option;
  // These headings are spelled out by hand, so rewording one in the help text means changing it
  // here as well.
  for (const char* heading :
       {"Keys of the program, in its menus and lessons:", "Keys the window keeps for itself:",
        "Keys the terminal keeps for itself:", "The home folder:"})
    EXPECT_NE(help.find(heading), std::string::npos) << heading;
}

}  // namespace
