#include "tools/docgen/manual.h"

#include <cstdint>
#include <cstdio>

#include "tools/docgen/lists.h"

namespace docgen {
namespace {

// Text for roff: backslashes escaped, "--" as minus signs (what is typed at a shell), characters
// outside ASCII as \[uXXXX], no line starting with a control character.
std::string roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' &&
               ((i + 1 < text.size() && text[i + 1] == '-') || (i > 0 && text[i - 1] == '-'))) {
      out += "\\-";
    } else if (c >= 0x80) {
      // One UTF-8 sequence.
      const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      uint32_t code = c & (0x3F >> extra);
      for (int k = 0; k < extra && i + 1 < text.size(); ++k)
        code = (code << 6) | (text[++i] & 0x3F);
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\[u%04X]", static_cast<unsigned>(code));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  std::string lines;
  bool line_start = true;
  for (char c : out) {
    if (line_start && (c == '.' || c == '\'')) lines += "\\&";
    lines += c;
    line_start = c == '\n';
  }
  return lines;
}

// A synopsis: the first word in bold, a word that is an option in bold, the others (what the
// user fills in) in italics; brackets and commas upright.
std::string synopsis(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    std::string before, after;
    while (!word.empty() && word.front() == '[') {
      before += '[';
      word.erase(0, 1);
    }
    while (!word.empty() && (word.back() == ']' || word.back() == ',')) {
      after.insert(after.begin(), word.back());
      word.pop_back();
    }
    const bool bold = first || word.rfind('-', 0) == 0;
    if (!out.empty()) out += ' ';
    out += before + (bold ? "\\fB" : "\\fI") + roff(word) + "\\fR" + after;
    first = false;
    start = end + 1;
  }
  return out;
}

std::string tagged(const std::vector<Row>& rows, bool as_synopsis, const std::string& prefix) {
  std::string out;
  for (const auto& r : rows) {
    out += ".TP\n" + (as_synopsis ? synopsis(prefix + r.name) : "\\fB" + roff(r.name) + "\\fR") +
           "\n" + roff(r.text) + "\n";
  }
  return out;
}

std::string title(const char* name, const char* section, const char* manual, const PageInfo& info) {
  // Left-adjusted and unhyphenated, so that no option is broken across lines.
  return std::string(".TH ") + name + " " + section + " \"" + info.date + "\" \"Fore Mentor " +
         info.version + "\" \"" + manual + "\"\n.nh\n.ad l\n";
}

}  // namespace

std::string fore_mentor_page(const PageInfo& info) {
  std::string out = ".\\\" Made by fm-docgen from the lists --help is made from: do not edit.\n";
  out += title("FORE\\-MENTOR", "1", "User Commands", info);
  out += ".SH NAME\nfore\\-mentor \\- an interactive golf\\-instruction tutorial\n";
  out += ".SH SYNOPSIS\n" + synopsis("fore-mentor [options]") + "\n.br\n" +
         synopsis("fore-mentor --ui headless --script FILE --out DIR [options]") + "\n";
  out += ".SH DESCRIPTION\n" +
         roff(
             "Fore Mentor is an interactive golf-instruction tutorial. You pick a problem from "
             "nested text-mode menus (a slice, a hook, poor putting, or one of the impact "
             "factors that govern a shot's flight) and study the lessons about it: pages of "
             "text and pictures in a two-colour graphics mode, illustrations and "
             "cross-referenced lessons on the function keys, an animated first page, search by "
             "lesson number and by text, and printing on dot-matrix and laser printers.") +
         "\n.PP\n" +
         roff(
             "The program runs on a small virtual PC of its own, shown in a desktop window, in "
             "the terminal it is started in with --ui terminal (over SSH too: the text screens "
             "and the lesson pages' text as characters, the pictures as block and sextant "
             "characters or as kitty or sixel images), or driven by a script of keys and "
             "screenshots with --ui headless (the README, in the package's documentation "
             "folder, describes the script).") +
         "\n";
  out += ".SH OPTIONS\n" + tagged(options(), true, "");
  out += ".SH KEYS\n.SS \"In the menus and lessons\"\n" + tagged(program_keys(), false, "");
  for (const auto& h : host_keys()) {
    if (!h.chosen_by_ui) continue;
    out += ".SS \"In " + h.called + "\"\n" + roff(h.note) + "\n" + tagged(h.keys, false, "");
  }
  out += ".SH FILES\n.TP\n\\fI~/.local/share/fore\\-mentor/\\fR\n" + roff(home_paragraph()) +
         "\n.TP\n\\fI/usr/share/fore\\-mentor/library/\\fR\n" +
         roff(
             "The installed lesson library (standard.fnt, LESSON/, ILLUS/), found as "
             "share/fore-mentor/library beside the bin/ folder the program is in, so that an "
             "installed tree can be moved as a whole. share/fore-mentor/diskettes/ holds the "
             "same library as a Lesson Disk and an Illustration Disk, for --floppy.") +
         "\n";
  out += ".SH ENVIRONMENT\n.TP\n\\fBXDG_DATA_HOME\\fR\n" +
         roff(
             "The per-user home is $XDG_DATA_HOME/fore-mentor when it is set to an absolute "
             "path.") +
         "\n.TP\n\\fBHOME\\fR\n" + roff("Otherwise it is $HOME/.local/share/fore-mentor.") +
         "\n.TP\n\\fBTERM\\fR\n" +
         roff("With --ui terminal, the terminfo entry the terminal's keys are read by.") +
         "\n.TP\n\\fBCOLORTERM\\fR\n" +
         roff(
             "truecolor or 24bit: with --ui terminal, the PC's exact colours rather than the "
             "256-colour palette's nearest or the terminal's 16 or 8 (as terminfo counts them).") +
         "\n";
  out += ".SH \"EXIT STATUS\"\n" +
         roff(
             "0 when the program ended by itself, or by Ctrl+F9; 1 when there is no "
             "display for the window, no terminal for --ui terminal, or no home folder can be "
             "had; 2 for a bad option or script line; 3 when a headless "
             "script ran out; 4 when memory ran out (printer.dat is left as it was); 128 and the "
             "signal's number when SIGTERM, SIGHUP or SIGINT ended a run in the terminal (130 for "
             "Ctrl+C there, typed or sent as SIGINT).") +
         "\n";
  out += ".SH \"SEE ALSO\"\n.BR fmrtool (1)\n";
  return out;
}

std::string fmrtool_page(const PageInfo& info) {
  std::string out = ".\\\" Made by fm-docgen from fmrtool's list of commands: do not edit.\n";
  out += title("FMRTOOL", "1", "User Commands", info);
  out += ".SH NAME\nfmrtool \\- make, inspect and render the lesson documents of Fore Mentor\n";
  out += ".SH SYNOPSIS\n";
  const char* between = "";
  for (const auto& c : fmrtool_commands()) {
    out += between + synopsis("fmrtool " + c.name) + "\n";
    between = ".br\n";
  }
  out += ".SH DESCRIPTION\n" +
         roff(
             "fmrtool reads and writes the FMR documents of Fore Mentor's lesson library "
             "(lessons, illustrations, the title page, overlays): it compiles them from their "
             "plain-text source form and back, shows what they hold, draws their pages and "
             "checks a whole library; and it is how you write lessons of your own: new makes "
             "one to start from, preview shows it as you edit it, add puts it into your home "
             "beside the bundled lessons. The source form is described in fmr-source.md, "
             "writing a lesson from the start to the menus in authoring.md, both in the "
             "package's documentation folder.") +
         "\n";
  out += ".SH COMMANDS\n" + tagged(fmrtool_commands(), true, "");
  out += ".SH \"EXIT STATUS\"\n" +
         roff(
             "0 on success; 1 for a file that cannot be read or written or is damaged, or a "
             "library with problems (lint); 2 for a bad command line.") +
         "\n";
  out += ".SH FILES\n.TP\n\\fI/usr/share/fore\\-mentor/library/standard.fnt\\fR\n" +
         roff(
             "The font render draws with unless --font names another: the installed lesson "
             "library's, found as share/fore-mentor/library beside the bin/ folder fmrtool is "
             "in.") +
         "\n";
  out += ".SH \"SEE ALSO\"\n.BR fore\\-mentor (1)\n";
  return out;
}

}  // namespace docgen
