// Text shown outside the program's own screen: no control character of a name reaches a
// terminal or a title.
#include "host/text/printable.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

struct Case {
  const char* what;
  std::string text;
  std::string shown;
};

TEST(Printable, ControlCharactersAndStrayBytesShowAsQuestionMarks) {
  const Case cases[] = {
      {"plain text", "cannot read /data/lesson", "cannot read /data/lesson"},
      {"a title set", "/tmp/\x1b]0;pwned\x07/x", "/tmp/?]0;pwned?/x"},
      {"a colour and a line end", "\x1b[31mred\n", "?[31mred?"},
      {"a tab, a carriage return, DEL", "a\tb\rc\x7f", "a?b?c?"},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8f\x8c",
       "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8f\x8c"},
      {"a C1 control as UTF-8 (CSI)",
       "\xc2\x9b"
       "2J",
       "?2J"},
      {"a C1 control as a lone byte",
       "\x9b"
       "2J",
       "?2J"},
      {"an overlong slash", "\xc0\xaf", "??"},
      {"an overlong in three bytes", "\xe0\x80\xaf", "?"},
      {"a surrogate", "\xed\xa0\x80", "?"},
      {"a character cut short", "ab\xe2\x80", "ab?"},
      {"cut short before another", "\xe2\x80z", "?z"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::printable(c.text), c.shown) << c.what;
}

// Standard error, once made printable, cleans what goes through it, a character split between
// two writes included, and keeps its line ends.
TEST(Printable, StandardErrorIsCleanedAsItGoes) {
  std::stringbuf seen;
  std::streambuf* before = std::cerr.rdbuf(&seen);
  host::make_standard_error_printable();
  std::cerr << "fore-mentor: "
            << "/tmp/\x1b]0;x\x07"
            << "\xc3"
            << "\xa9"
            << "\n";
  std::cerr << "second line " << '\x1b' << "\n";
  std::cerr.rdbuf(before);
  EXPECT_EQ(seen.str(), "fore-mentor: /tmp/?]0;x?\xc3\xa9\nsecond line ?\n");
}

}  // namespace
