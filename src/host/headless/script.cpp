#include "host/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

namespace headless {
namespace {

std::string upper(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words; a word in double quotes is kept whole with its quotes removed
// and marked. The first '#' outside quotes ends the line.
struct Word {
  std::string text;
  bool quoted = false;
};

bool split(std::string_view line, std::vector<Word>& words, std::string& why) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (is_space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Word w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        w.text += c;
      }
      if (!closed) {
        why = "unterminated quotes";
        return false;
      }
      if (i < line.size() && !is_space(line[i]) && line[i] != '#') {
        why = "text after closing quotes";
        return false;
      }
    } else {
      while (i < line.size() && !is_space(line[i]) && line[i] != '#') w.text += line[i++];
    }
    words.push_back(std::move(w));
  }
  return true;
}

bool add_text(const std::string& text, std::vector<Keystroke>& keys, std::string& why) {
  for (char c : text) {
    auto k = hostkeys::keystroke_for_char(c);
    if (!k) {
      why = "a character that cannot be typed in the text";
      return false;
    }
    keys.push_back(*k);
  }
  return true;
}

// A shot's name becomes a file name in the output folder: letters, digits, '-', '_' and '.',
// not starting with a dot.
bool good_shot_name(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return false;
  }
  return true;
}

bool parse_line(const std::vector<Word>& words, ScriptLine& line, std::string& why) {
  const std::string command = words[0].quoted ? std::string() : upper(words[0].text);
  const std::size_t args = words.size() - 1;
  auto arg = [&](std::size_t i) { return upper(words[i].text); };

  if (command == "TEXT") {
    if (args != 1 || !words[1].quoted) {
      why = "TEXT takes one text in double quotes";
      return false;
    }
    line.command = Command::keys;
    return add_text(words[1].text, line.keys, why);
  }
  if (command == "AHEAD") {
    if (args == 0) {
      why = "AHEAD needs at least one key";
      return false;
    }
    line.command = Command::ahead;
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i].quoted) {
        if (!add_text(words[i].text, line.keys, why)) return false;
        continue;
      }
      auto k = hostkeys::keystroke_for_name(words[i].text);
      if (!k) {
        why = "unknown key " + words[i].text;
        return false;
      }
      line.keys.push_back(*k);
    }
    return true;
  }
  if (command == "NUMLOCK") {
    if (args != 1 || (arg(1) != "ON" && arg(1) != "OFF")) {
      why = "NUMLOCK takes ON or OFF";
      return false;
    }
    line.command = Command::numlock;
    line.on = arg(1) == "ON";
    return true;
  }
  if (command == "SWAP") {
    if (args != 1 || (arg(1) != "A" && arg(1) != "B")) {
      why = "SWAP takes A or B";
      return false;
    }
    line.command = Command::swap;
    line.drive = arg(1) == "A" ? 0 : 1;
    return true;
  }
  if (command == "WAIT") {
    const std::string& n = args == 1 ? words[1].text : std::string();
    uint64_t ms = 0;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), ms);
    if (args != 1 || words[1].quoted || n.empty() || ec != std::errc() ||
        end != n.data() + n.size()) {
      why = "WAIT takes a number of milliseconds";
      return false;
    }
    line.command = Command::wait;
    line.milliseconds = ms;
    return true;
  }
  if (command == "CLOSE") {
    if (args != 0) {
      why = "CLOSE takes no arguments";
      return false;
    }
    line.command = Command::close;
    return true;
  }
  if (command == "SHOT") {
    if (args != 1 || !good_shot_name(words[1].text)) {
      why = "SHOT takes a name of letters, digits, '-', '_' and '.'";
      return false;
    }
    line.command = Command::shot;
    line.name = words[1].text;
    return true;
  }
  if (auto k = hostkeys::keystroke_for_name(command); k && !words[0].quoted) {
    if (args != 0) {
      why = "a key takes no arguments";
      return false;
    }
    line.command = Command::keys;
    line.keys.push_back(*k);
    return true;
  }
  why = "unknown command";
  return false;
}

}  // namespace

std::optional<Script> parse_script(std::string_view text, std::string& error,
                                   std::string_view file_name) {
  Script script;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    std::vector<Word> words;
    std::string why;
    ScriptLine line;
    line.number = number;
    line.text = std::string(raw);
    if (split(raw, words, why) && words.empty()) continue;
    if (why.empty() && parse_line(words, line, why)) {
      script.lines.push_back(std::move(line));
      continue;
    }
    std::ostringstream msg;
    msg << file_name << ":" << number << ": " << why << ": " << raw;
    error = msg.str();
    return std::nullopt;
  }
  return script;
}

std::optional<Script> load_script(const std::filesystem::path& file, std::string& error) {
  // Whatever keeps it from being read (missing, a folder, no permission, a read that fails),
  // the script is refused alike: never run as an empty one.
  const auto refuse = [&](int why) {
    error = "cannot read the script " + file.string() + ": " + std::strerror(why);
    return std::nullopt;
  };
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse(why);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int why = errno;
      ::close(fd);
      return refuse(why);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse_script(text, error, file.string());
}

}  // namespace headless
