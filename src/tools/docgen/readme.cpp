#include "tools/docgen/readme.h"

#include <functional>

#include "tools/docgen/lists.h"

namespace docgen {
namespace {

constexpr std::size_t readme_width = 100;

std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// A two-column table; the first column in code type when it is something to type.
std::string table(const char* left, const char* right, const std::vector<Row>& rows,
                  const std::string& code_prefix, bool as_code) {
  std::string out = std::string("| ") + left + " | " + right + " |\n|---|---|\n";
  for (const auto& r : rows) {
    const std::string name = cell(code_prefix + r.name);
    out += "| " + (as_code ? "`" + name + "`" : name) + " | " + cell(r.text) + " |\n";
  }
  return out;
}

std::string paragraph(const std::string& text) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > readme_width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line + "\n";
}

struct Section {
  std::string name;
  std::function<std::string()> make;
};

// The README's generated sections: the options, the program's keys, each host's keys, fmrtool's
// commands and the home.
std::vector<Section> sections() {
  std::vector<Section> out = {
      {"options", [] { return table("option", "meaning", options(), "", true); }},
      {"program-keys", [] { return table("key", "does", program_keys(), "", false); }},
  };
  for (const auto& h : host_keys()) {
    out.push_back(
        {h.name + "-keys", [h] { return table(h.column.c_str(), "does", h.keys, "", false); }});
  }
  out.push_back({"fmrtool-commands",
                 [] { return table("command", "does", fmrtool_commands(), "fmrtool ", true); }});
  out.push_back({"home", [] { return paragraph(home_paragraph()); }});
  return out;
}

const std::string begin_mark = "<!-- generated: ";

}  // namespace

bool update_readme(const std::string& readme, std::string& out, std::string& error) {
  out = readme;
  const std::vector<Section> all = sections();
  for (const auto& s : all) {
    const std::string begin = begin_mark + s.name + " (make readme) -->\n";
    const std::string end = std::string("<!-- end generated: ") + s.name + " -->\n";
    const std::size_t b = out.find(begin);
    const std::size_t e = b == std::string::npos ? b : out.find(end, b);
    if (e == std::string::npos) {
      error = std::string("the README has no generated section ") + s.name + " (the lines " +
              begin.substr(0, begin.size() - 1) + " and " + end.substr(0, end.size() - 1) + ")";
      return false;
    }
    out.replace(b + begin.size(), e - b - begin.size(), s.make());
  }
  for (std::size_t at = out.find(begin_mark); at != std::string::npos;
       at = out.find(begin_mark, at + 1)) {
    const std::string name = out.substr(
        at + begin_mark.size(), out.find(' ', at + begin_mark.size()) - at - begin_mark.size());
    bool known = false;
    for (const auto& s : all) known |= name == s.name;
    if (!known) {
      error = "the README has a generated section " + name + " that no list makes";
      return false;
    }
  }
  return true;
}

}  // namespace docgen
