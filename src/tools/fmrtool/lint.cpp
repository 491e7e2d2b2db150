// fmrtool lint: checks a lesson library as the program will find it in its home folder.
#include "tools/fmrtool/lint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/key_legend.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "tools/fmrtool/source_form.h"

namespace fs = std::filesystem;

namespace fmrtool {
namespace {

// The keywords of the Full-Shot and Short-Game problem menus, as the menus look them up.
constexpr std::array<const char*, 20> problem_keywords = {
    "Slice",        "Hook",         "Pull",          "Push",          "Pull Slice",
    "Push Slice",   "No Distance",  "Undercutting",  "Too High",      "Too Low",
    "No Driver",    "Thin",         "Fat",           "Toeing",        "Shanking",
    "Poor Overall", "Poor Putting", "Poor Chipping", "Poor Pitching", "Poor Sandshots"};

// Documents the menus open by name, through the catalogue.
constexpr std::array<const char*, 8> menu_documents = {
    "guide.fmr",    "intro.fmr",    "impintro.fmr", "clbhdpth.fmr",
    "anglofap.fmr", "clbfacal.fmr", "clbhdspd.fmr", "addrpos.fmr"};

// Lesson numbers the search by number offers.
constexpr int searchable_lessons = 25;

constexpr int page_width = 624, page_height = 184;
constexpr int page_columns = 78, page_rows = 23;
constexpr int title_field = 9;                          // the related-pattern list's title field
constexpr int summary_columns = 54, summary_rows = 19;  // its summary frame
constexpr int legend_right = 632;                       // the screen's right edge, page pixels
constexpr int usable_keys = 9;                          // F10 prints instead
constexpr std::size_t name_buffer = 13;                 // the illustration viewer's name buffer

std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool same_name(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// DOS wildcard match of the two patterns the program uses: PREFIX*.EXT.
bool matches(const std::string& name, const std::string& prefix, const std::string& ext) {
  const std::string u = upper(name);
  return u.size() >= prefix.size() + ext.size() && u.compare(0, prefix.size(), prefix) == 0 &&
         u.compare(u.size() - ext.size(), ext.size(), ext) == 0;
}

std::string quoted(const uint8_t* text, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count && text[i] != 0; ++i) {
    const auto c = static_cast<char>(text[i] & 0x7F);
    s += (c == '\n') ? ' ' : c;
  }
  return "\"" + s + "\"";
}

struct DocFile {
  std::string side;  // "LESSON" or "ILLUS"
  std::string name;  // the file name as stored
  fs::path path;
  Document doc;
  bool loaded = false;
  bool has_info() const { return loaded && !doc.info.empty(); }
  int16_t kind() const { return has_info() ? info_kind(doc.info) : -1; }
  bool catalogued() const { return has_info() && (kind() == 0 || kind() == 1); }
};

// A lesson the text names: "Lesson 5", "Lessons 1 and 9", "Lessons 9 (grip), 10 (aim) and 20",
// "Lessons 1 to 8"; `at` is the offset of its number in the story text.
struct LessonReference {
  int number = 0;
  std::size_t at = 0;
};

// The lessons named in a story's text (emphasis and line feeds read as the golfer sees them).
std::vector<LessonReference> lesson_references(const uint8_t* text, std::size_t length) {
  std::string s(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<char>(text[i] & 0x7F);
    s[i] = c == '\n' ? ' ' : c;
  }
  auto letter = [&](std::size_t i) {
    return i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]));
  };
  auto digit = [&](std::size_t i) {
    return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
  };
  auto skip_blanks = [&](std::size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
  };
  // The word `w` (any case) standing alone at i: the position after it, or npos.
  auto word_at = [&](std::size_t i, const std::string& w) {
    if (i + w.size() > s.size() || letter(i + w.size())) return std::string::npos;
    for (std::size_t k = 0; k < w.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(s[i + k])) != w[k]) return std::string::npos;
    return i + w.size();
  };
  auto number_at = [&](std::size_t& i, int& n) {
    if (!digit(i)) return false;
    std::size_t j = i;
    n = 0;
    while (digit(j) && n < 10000) n = n * 10 + (s[j++] - '0');
    if (letter(j)) return false;
    i = j;
    return true;
  };

  std::vector<LessonReference> found;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && letter(i - 1)) continue;
    std::size_t j = word_at(i, "lessons");
    if (j == std::string::npos) j = word_at(i, "lesson");
    if (j == std::string::npos) continue;
    j = skip_blanks(j);
    int n = 0;
    std::size_t at = j;
    if (!number_at(j, n)) continue;
    found.push_back({n, at});
    for (;;) {  // further numbers of a list or a range
      std::size_t k = skip_blanks(j);
      if (k < s.size() && s[k] == '(') {
        const std::size_t close = s.find(')', k);
        if (close == std::string::npos) break;
        k = skip_blanks(close + 1);
      }
      bool range = false;
      if (k < s.size() && s[k] == ',') k = skip_blanks(k + 1);
      if (std::size_t w = word_at(k, "and"); w != std::string::npos) {
        k = skip_blanks(w);
      } else if (std::size_t o = word_at(k, "or"); o != std::string::npos) {
        k = skip_blanks(o);
      } else if (std::size_t t = word_at(k, "to"); t != std::string::npos) {
        k = skip_blanks(t);
        range = true;
      } else if (k < s.size() && s[k] == '-') {
        k = skip_blanks(k + 1);
        range = true;
      }
      int m = 0;
      const std::size_t m_at = k;
      if (!number_at(k, m)) break;
      for (int r = range ? n + 1 : m; r <= m && r - n <= 100; ++r) found.push_back({r, m_at});
      n = m;
      j = k;
    }
    i = j;
  }
  return found;
}

// The source line a problem of `doc` is about, from the words its message starts with; 0 when
// it is about the document as a whole.
int line_for(const SourceLines& lines, const Document& doc, const std::string& message) {
  auto starts = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
  auto nth = [](const std::vector<int>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0;
  };
  auto field = [&](const char* name) {
    const auto it = lines.fields.find(name);
    return it == lines.fields.end() ? 0 : it->second;
  };
  // The index of `word` (quoted or up to a blank after `prefix`) in `list`.
  auto index_in = [&](const std::vector<std::string>& list, std::size_t from) {
    std::string word;
    if (from < message.size() && message[from] == '"') {
      word = message.substr(from + 1, message.find('"', from + 1) - from - 1);
    } else {
      word = message.substr(from, message.find(' ', from) - from);
    }
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == word) return static_cast<int>(i);
    return -1;
  };
  int n = 0;
  if (std::sscanf(message.c_str(), "story %d", &n) == 1) return nth(lines.stories, n - 1);
  if (std::sscanf(message.c_str(), "F%d (", &n) == 1) return nth(lines.keys, n - 1);
  if (std::sscanf(message.c_str(), "page %d", &n) == 1) {
    const auto it = lines.pages.find(n);
    return it == lines.pages.end() ? 0 : it->second;
  }
  if (starts("picture ")) {
    const std::string name = message.substr(8, message.find(" on page") - 8);
    for (std::size_t i = 0; i < doc.pictures.size(); ++i)
      if (doc.pictures[i]->name == name) return nth(lines.pictures, static_cast<int>(i));
  }
  if (starts("keyword ")) return nth(lines.keywords, index_in(info_keywords(doc.info), 8));
  if (starts("animation "))
    return nth(lines.animations, index_in(info_animation_names(doc.info), 10));
  if (starts("title") || starts("has no title")) return field("title");
  if (starts("summary")) return field("summary");
  if (starts("overlay")) return field("overlay");
  if (starts("names animations")) return nth(lines.animations, 0);
  if (starts("a key") || starts("more than") || starts("the key legend")) return nth(lines.keys, 0);
  if (starts("is numbered") || starts("lesson number")) return field("lesson");
  return field("kind");
}

class Linter {
 public:
  Linter(const fs::path& home, const fs::path& sources, std::ostream& out)
      : home_(home), out_(out) {
    index_sources(sources);
  }
  // Reports only the problems of one document, `name` in the home, written by `source`, by the
  // lines that wrote what each problem is about.
  void only(const std::string& name, const fs::path& source, const SourceLines& lines) {
    only_ = upper(name);
    sources_[upper(fs::path(name).stem().string())] = source;
    lines_ = &lines;
  }

  int run();

 private:
  // Reporting: each problem names the source of the file concerned.
  void problem(const std::string& file, const std::string& message, int line = 0) {
    if (!only_.empty() && upper(fs::path(file).filename().string()) != only_) return;
    out_ << source_of(file) << (line > 0 ? ":" + std::to_string(line) : "") << ": " << message
         << "\n";
    ++problems_;
  }
  void problem(const DocFile& d, const std::string& message) {
    const bool lines_known = lines_ != nullptr && upper(d.name) == only_;
    problem(d.side + "/" + d.name, message, lines_known ? line_for(*lines_, d.doc, message) : 0);
  }
  std::string source_of(const std::string& file) const {
    const std::string stem = upper(fs::path(file).stem().string());
    const std::string ext = upper(fs::path(file).extension().string());
    const auto it = sources_.find(ext == ".DAT" ? upper(fs::path(file).filename().string()) : stem);
    return it != sources_.end() ? it->second.string() : (home_ / file).string();
  }
  void index_sources(const fs::path& sources) {
    std::error_code ec;
    if (sources.empty() || !fs::is_directory(sources, ec)) return;
    for (const auto& e : fs::recursive_directory_iterator(sources, ec)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = upper(e.path().extension().string());
      if (ext == ".FMS" || ext == ".PATH") sources_[upper(e.path().stem().string())] = e.path();
      if (upper(e.path().filename().string()) == "ANIMA.DAT") sources_["ANIMA.DAT"] = e.path();
    }
  }

  // The folder below the home, found ignoring case as DOS would.
  fs::path side_folder(const std::string& side) const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home_, ec))
      if (e.is_directory() && same_name(e.path().filename().string(), side)) return e.path();
    return {};
  }
  std::vector<fs::path> files_of(const std::string& side) const {
    std::vector<fs::path> files;
    const fs::path folder = side_folder(side);
    std::error_code ec;
    if (folder.empty()) return files;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  const fs::path* file_on(const std::string& side, const std::string& name) const {
    const auto& files = side == "LESSON" ? lesson_files_ : illus_files_;
    for (const auto& f : files)
      if (same_name(f.filename().string(), name)) return &f;
    return nullptr;
  }
  DocFile* doc_named(const std::string& name, const std::string& side = "") {
    for (auto& d : docs_)
      if ((side.empty() || d.side == side) && same_name(d.name, name)) return &d;
    return nullptr;
  }

  void load_documents();
  void check_sides();
  void check_catalogue();
  void check_keywords();
  void check_list_entry(const DocFile& d);
  void check_keys(const DocFile& d);
  void check_overlay_and_animations(DocFile& d);
  void read_script();
  void check_stories(DocFile& d);
  void check_pictures(const DocFile& d);
  void check_page_overlaps(DocFile& d);
  void check_lesson_references(DocFile& d);

  struct ScriptEntry {
    std::string name, data_file;
    int x = 0, y = 0;
  };
  struct Stroke {
    Rect pixels;  // page pixels
  };
  std::vector<Stroke> strokes_of(const ScriptEntry& entry);

  fs::path home_;
  std::ostream& out_;
  std::map<std::string, fs::path> sources_;
  std::vector<fs::path> lesson_files_, illus_files_;
  std::vector<DocFile> docs_;
  std::vector<ScriptEntry> script_;
  bool script_read_ = false;
  int problems_ = 0;
  std::string only_;
  const SourceLines* lines_ = nullptr;
};

bool read_file(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void Linter::load_documents() {
  for (const std::string side : {"LESSON", "ILLUS"}) {
    for (const auto& f : side == "LESSON" ? lesson_files_ : illus_files_) {
      if (upper(f.extension().string()) != ".FMR") continue;
      DocFile d;
      d.side = side;
      d.name = f.filename().string();
      d.path = f;
      std::vector<uint8_t> bytes;
      if (read_file(f, bytes)) {
        MemoryFile memory(std::move(bytes));
        d.loaded = doc_load_file(memory, d.doc);
      }
      if (!d.loaded)
        problem(d, "not a readable FMR document");
      else if (d.doc.info.empty())
        problem(d, "has no information block: no kind, no title");
      docs_.push_back(std::move(d));
    }
  }
}

void Linter::check_sides() {
  std::error_code ec;
  const fs::path font = home_ / "standard.fnt";
  if (!fs::is_regular_file(font, ec)) {
    problem("standard.fnt", "the font is missing from the home folder");
  } else if (fs::file_size(font, ec) != font_size) {
    problem("standard.fnt", "the font must be exactly " + std::to_string(font_size) + " bytes");
  }
  if (side_folder("LESSON").empty()) problem("LESSON", "the lesson folder LESSON is missing");
  if (side_folder("ILLUS").empty()) problem("ILLUS", "the illustration folder ILLUS is missing");

  auto any = [](const std::vector<fs::path>& files, const char* prefix) {
    return std::any_of(files.begin(), files.end(), [&](const fs::path& f) {
      return matches(f.filename().string(), prefix, ".FMR");
    });
  };
  if (!any(lesson_files_, "LESSON"))
    problem("LESSON", "no LESSON*.FMR file: the lesson side cannot be recognised");
  if (!any(illus_files_, "ILLUS"))
    problem("ILLUS", "no ILLUS*.FMR file: the illustration side cannot be recognised");
  if (any(illus_files_, "LESSON"))
    problem("ILLUS",
            "a LESSON*.FMR file on the illustration side makes it look like the lesson side");
  if (!file_on("ILLUS", "INTRO.FMR"))
    problem("ILLUS/INTRO.FMR", "missing: the catalogue finds the illustration side through it");
  if (const DocFile* title = doc_named("TITLE.FMR", "LESSON")) {
    if (title->catalogued())
      problem(*title, "the title page must not be of a lesson kind");
    else if (title->loaded && title->doc.page_count < 1)
      problem(*title, "the title page has no page 1");
  } else {
    problem("LESSON/TITLE.FMR", "missing: no title page while the program loads");
  }
  if (!file_on("LESSON", "anima.dat"))
    problem("LESSON/anima.dat", "missing: no animations anywhere");
}

void Linter::check_catalogue() {
  std::map<std::string, const DocFile*> names;
  for (const auto& d : docs_) {
    if (!d.catalogued()) continue;
    if (const auto it = names.find(upper(d.name)); it != names.end())
      problem(d, "also on the " + it->second->side + " side: the catalogue would list it twice");
    names.emplace(upper(d.name), &d);
    if (info_lesson_number(d.doc.info) == 32767)
      problem(d, "lesson number 32767 is never catalogued");
    int n = 0;
    if (std::sscanf(upper(d.name).c_str(), "LESSON%d.FMR", &n) == 1 &&
        upper(d.name) == "LESSON" + std::to_string(n) + ".FMR" &&
        info_lesson_number(d.doc.info) != n) {
      problem(d, "is numbered " + std::to_string(info_lesson_number(d.doc.info)) +
                     " but its file name says lesson " + std::to_string(n));
    }
  }
  for (const char* name : menu_documents)
    if (!names.count(upper(name)))
      problem(upper(name), "opened from a menu but not a catalogued (lesson-kind) document");
  for (int n = 1; n <= searchable_lessons; ++n) {
    const std::string name = "LESSON" + std::to_string(n) + ".FMR";
    if (!names.count(name)) problem("LESSON/" + name, "missing: the search by number offers it");
  }
}

void Linter::check_keywords() {
  std::map<std::string, int> carried;
  for (const auto& d : docs_) {
    if (!d.catalogued()) continue;
    for (const std::string& k : info_keywords(d.doc.info)) {
      const auto known = std::find_if(problem_keywords.begin(), problem_keywords.end(),
                                      [&](const char* p) { return same_name(p, k); });
      if (known == problem_keywords.end()) {
        problem(d, "keyword \"" + k + "\" is not a problem menu's keyword: no menu finds it");
      } else {
        ++carried[upper(*known)];
      }
    }
  }
  for (const char* k : problem_keywords)
    if (!carried.count(upper(k)))
      problem("LESSON", std::string("no lesson carries the problem keyword \"") + k + "\"");
}

void Linter::check_list_entry(const DocFile& d) {
  const std::string title = info_title(d.doc.info);
  if (title.empty()) problem(d, "has no title for the related-pattern list");
  if (title.size() > static_cast<std::size_t>(title_field))
    problem(d, "title \"" + title + "\" is longer than the list's " + std::to_string(title_field) +
                   " characters");
  const std::string summary = info_summary(d.doc.info);
  TextFrame frame;
  rect_set(frame.rect, 1, 1, 1 + summary_columns, 1 + summary_rows);
  frame.lines.resize(summary_rows);
  const auto* text = reinterpret_cast<const uint8_t*>(summary.c_str());
  const uint16_t placed = frame_layout(text, static_cast<uint16_t>(summary.size()), frame);
  if (placed < summary.size())
    problem(d, "summary does not fit " + std::to_string(summary_rows) + " lines of " +
                   std::to_string(summary_columns) +
                   " columns; left over: " + quoted(text + placed, summary.size() - placed));
}

void Linter::check_keys(const DocFile& d) {
  const auto keys = info_keys(d.doc.info);
  if (keys.empty()) return;
  auto list = key_list_build(d.doc.info);
  if (!list) {
    problem(d, "a key has an empty label or target: the whole key legend is suppressed");
    return;
  }
  key_list_free(list);
  if (keys.size() > static_cast<std::size_t>(usable_keys))
    problem(
        d, "more than " + std::to_string(usable_keys) + " keys: F10 prints, the rest open nothing");
  // The legend drawer writes a text only as far as keeps every byte it touches, the glyphs'
  // and the one after them, inside the 640-pixel row, which starts 8 pixels left of the page.
  auto shown = [](const std::string& text, int x) {
    const int room = (legend_right + 8) / 8 - 1 - (x + 8) / 8;
    return std::max(0, std::min(static_cast<int>(text.size()), room));
  };
  int x = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string name = "F" + std::to_string(i + 1);
    const int name_x = x + 6 + 2;
    x += 6 + 8 * static_cast<int>(name.size()) + 7;
    const std::string& label = keys[i].label;
    if (shown(name, name_x) < static_cast<int>(name.size()) ||
        shown(label, x) < static_cast<int>(label.size())) {
      problem(d, "the key legend runs past the screen's right edge: " + name + " (" + label +
                     ") shows as \"" + name.substr(0, shown(name, name_x)) + " " +
                     label.substr(0, shown(label, x)) + "\"");
      break;
    }
    x += 8 * static_cast<int>(label.size());
  }

  const bool from_illustration = d.kind() == kind_illustration;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& target = keys[i].target;
    const std::string key = "F" + std::to_string(i + 1) + " (" + keys[i].label + ") ";
    if (target.size() > name_buffer) {
      problem(d, key + "names \"" + target + "\", too long for a DOS file name");
      continue;
    }
    if (from_illustration) {
      // An illustration's keys are looked up on the illustration side and shown as illustrations.
      const DocFile* t = doc_named(target, "ILLUS");
      if (!t)
        problem(d, key + "opens \"" + target + "\", which is not on the illustration side");
      else if (t->kind() != kind_illustration)
        problem(d, key + "opens \"" + target + "\", which is not an illustration");
      continue;
    }
    const DocFile* t = doc_named(target);
    if (!t) {
      problem(d, key + "opens \"" + target + "\", which is on neither side");
    } else if (t->kind() == kind_illustration) {
      if (!doc_named(target, "ILLUS"))
        problem(d, key + "opens the illustration \"" + target +
                       "\", which the illustration viewer looks for on the illustration side only");
    } else if (!t->catalogued()) {
      problem(d, key + "opens \"" + target + "\", which is neither a lesson nor an illustration");
    }
  }
}

void Linter::read_script() {
  script_read_ = true;
  const fs::path* path = file_on("LESSON", "anima.dat");
  if (!path) return;
  std::ifstream in(*path);
  std::string name, data, x, y;
  while (in >> name >> data >> x >> y) {
    ScriptEntry e{name, data, 0, 0};
    try {
      std::size_t used_x = 0, used_y = 0;
      e.x = std::stoi(x, &used_x);
      e.y = std::stoi(y, &used_y);
      if (used_x != x.size() || used_y != y.size()) throw std::invalid_argument(x);
    } catch (const std::exception&) {
      problem("anima.dat", "record \"" + name + "\" has an origin that is not two numbers");
      continue;
    }
    if (name.size() > 79 || data.size() > 79)
      problem("anima.dat", "a name longer than 79 characters");
    script_.push_back(e);
    if (!file_on("LESSON", data)) {
      problem("anima.dat",
              "animation " + name + ": its stroke file " + data + " is not on the lesson side");
    } else {
      for (const Stroke& s : strokes_of(e)) {
        if (s.pixels.left < 0 || s.pixels.top < 0 || s.pixels.right > page_width ||
            s.pixels.bottom > page_height) {
          problem(data, "animation " + name + " draws outside the page");
          break;
        }
      }
    }
  }
}

std::vector<Linter::Stroke> Linter::strokes_of(const ScriptEntry& entry) {
  std::vector<Stroke> strokes;
  const fs::path* path = file_on("LESSON", entry.data_file);
  std::vector<uint8_t> b;
  if (!path || !read_file(*path, b)) return strokes;
  if (b.size() < 4) {
    problem(entry.data_file, "a stroke file needs at least its 4-byte header");
    return strokes;
  }
  const auto count = static_cast<int16_t>(b[0] | (b[1] << 8));
  const bool horizontal = b[2] != 0;
  if (count > 0 && b.size() < 4 + 4 * static_cast<std::size_t>(count)) {
    problem(entry.data_file, "holds fewer strokes than its count says");
    return strokes;
  }
  for (int i = 0; i < count; ++i) {
    const auto dx = static_cast<int8_t>(b[4 + 4 * i]);
    const auto dy = static_cast<int8_t>(b[5 + 4 * i]);
    const auto length = static_cast<int8_t>(b[6 + 4 * i]);
    Stroke s;
    s.pixels.top = static_cast<int16_t>(entry.y + dy);
    s.pixels.left = static_cast<int16_t>(entry.x + 2 * dx);
    s.pixels.bottom = static_cast<int16_t>(s.pixels.top + (horizontal ? 1 : length));
    s.pixels.right = static_cast<int16_t>(s.pixels.left + (horizontal ? 2 * length : 2));
    if (s.pixels.bottom > s.pixels.top && s.pixels.right > s.pixels.left) strokes.push_back(s);
  }
  return strokes;
}

void Linter::check_overlay_and_animations(DocFile& d) {
  const std::string overlay = info_overlay_name(d.doc.info);
  const auto animations = info_animation_names(d.doc.info);
  if (!overlay.empty()) {
    const DocFile* o = doc_named(overlay, "LESSON");
    if (!o)
      problem(d, "overlay \"" + overlay + "\" is not on the lesson side");
    else if (o->catalogued())
      problem(d, "overlay \"" + overlay + "\" is of a lesson kind and would be catalogued");
    else if (o->loaded && o->doc.page_count < 1)
      problem(d, "overlay \"" + overlay + "\" has no page 1");
  } else if (!animations.empty()) {
    problem(d, "names animations but has no overlay: they are played only over an overlay");
  }
  for (const std::string& a : animations) {
    const auto it = std::find_if(script_.begin(), script_.end(),
                                 [&](const ScriptEntry& e) { return same_name(e.name, a); });
    if (it == script_.end()) problem(d, "animation \"" + a + "\" is not in anima.dat");
  }
}

// The edges of the page a cell rectangle crosses, as the author would fix them; empty when the
// rectangle lies within the page's cells.
std::string edges_crossed(const Rect& r) {
  std::vector<std::string> edges;
  if (r.left < 1) edges.push_back("starts left of column 1");
  if (r.top < 1) edges.push_back("starts above row 1");
  if (r.right > page_columns + 1)
    edges.push_back("runs to column " + std::to_string(r.right - 1) + ", past column " +
                    std::to_string(page_columns));
  if (r.bottom > page_rows + 1)
    edges.push_back("runs to row " + std::to_string(r.bottom - 1) + ", below the page's " +
                    std::to_string(page_rows) + " rows (the key legend is drawn in row " +
                    std::to_string(page_rows + 1) + ")");
  std::string s;
  for (const auto& e : edges) s += (s.empty() ? "" : " and ") + e;
  return s;
}

// The characters a laid-out frame draws into cells outside the page (plain blanks draw nothing),
// as a golfer would read them; empty when it draws none there.
std::string text_outside(const TextFrame& f) {
  std::string outside;
  for (std::size_t row = 0; row < f.lines.size(); ++row) {
    const LineSlot& slot = f.lines[row];
    const int r = f.rect.top + static_cast<int>(row);
    std::string line;
    for (int j = 0; slot.start && j < slot.shown; ++j) {
      const int col = f.rect.left + j;
      if (col >= 1 && col <= page_columns && r >= 1 && r <= page_rows) continue;
      if (slot.start[j] == ' ') continue;
      line += static_cast<char>(slot.start[j] & 0x7F);
    }
    if (!line.empty()) outside += (outside.empty() ? "" : " / ") + line;
  }
  return outside;
}

void Linter::check_stories(DocFile& d) {
  int number = 0;
  for (auto& story : d.doc.stories) {
    ++number;
    const std::string which =
        "story " + std::to_string(number) +
        (story->frames.empty() ? "" : " (page " + std::to_string(story->frames[0]->page) + ")");
    story_layout(*story);
    // Every frame must lie within the page, whether or not its text reaches the cells outside
    // today: which rows a frame fills depends on the text and on every frame before it, so the
    // next edit of a sentence fills them, and the page drawer does not clip.
    for (const auto& f : story->frames) {
      const Rect& r = f->rect;
      const std::string frame = "the frame at column " + std::to_string(r.left) + ", row " +
                                std::to_string(r.top) + " on page " + std::to_string(f->page);
      if (f->page < 1) {
        problem(d, which + ": a frame stands on page " + std::to_string(f->page) +
                       ", which is never shown");
      } else if (r.right <= r.left) {
        problem(d,
                which + ": " + frame + " is " + std::to_string(r.right - r.left) + " columns wide");
      } else if (const std::string edges = edges_crossed(r); !edges.empty()) {
        const std::string there = text_outside(*f);
        problem(d, which + ": " + frame + " " + edges + "; " +
                       (there.empty() ? "no text reaches there yet"
                                      : "drawn there: \"" + there.substr(0, 40) + "\""));
      }
      // An emphasised run's bar starts one pixel left of its first cell.
      if (r.left == 1 && f->page >= 1) {
        for (const LineSlot& slot : f->lines) {
          if (slot.start && slot.shown > 0 && (slot.start[0] & 0x80)) {
            problem(d, which + ": " + frame +
                           " starts an emphasised run in column 1, whose bar is drawn one pixel "
                           "left of the page");
            break;
          }
        }
      }
    }
    const uint8_t* text = story->text.data();
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    std::size_t placed = 0;
    for (std::size_t i = 0; i < story->frames.size(); ++i) {
      const TextFrame& f = *story->frames[i];
      bool empty_row = false;
      for (const LineSlot& slot : f.lines) {
        placed += slot.advance;
        if (slot.start == nullptr) empty_row = true;
      }
      if (empty_row && placed < length && i + 1 < story->frames.size()) {
        std::size_t end = placed;
        while (end < length && (text[end] & 0x7F) != ' ' && (text[end] & 0x7F) != '\n') ++end;
        problem(d, which + ": the word " + quoted(text + placed, end - placed) +
                       " is too long for its frame on page " + std::to_string(f.page) + " (" +
                       std::to_string(f.rect.right - f.rect.left) + " columns)");
      }
    }
    if (placed < length) {
      problem(d, which + ": " + std::to_string(length - placed) +
                     " characters are left over after its last frame: " +
                     quoted(text + placed, std::min<std::size_t>(length - placed, 40)));
    }
  }
}

void Linter::check_pictures(const DocFile& d) {
  for (const auto& p : d.doc.pictures) {
    // Placed in the drawer's 16-bit arithmetic; the drawer does not clip to the page.
    const int x = static_cast<int16_t>((p->rect.left - 1) * 8 + p->x_offset);
    const int y = static_cast<int16_t>((p->rect.top - 1) * 8 + p->y_offset);
    const int w = p->row_bytes * 8, h = p->image_rect.bottom;
    const std::string picture = "picture " + p->name + " on page " + std::to_string(p->page) +
                                " (" + std::to_string(w) + " x " + std::to_string(h) + " at " +
                                std::to_string(x) + ", " + std::to_string(y) + ")";
    if (p->page < 1) {
      problem(d, picture + " stands on a page that is never shown");
      continue;
    }
    if (w <= 0 || h <= 0) continue;  // draws nothing
    std::vector<std::string> edges;
    if (x < 0) edges.push_back("starts left of the page");
    if (y < 0) edges.push_back("starts above the page");
    if (x + w > page_width)
      edges.push_back("reaches pixel column " + std::to_string(x + w - 1) + ", past " +
                      std::to_string(page_width - 1));
    if (y + h > page_height)
      edges.push_back("reaches pixel row " + std::to_string(y + h - 1) + ", below the page's " +
                      std::to_string(page_height) + " rows (the key legend is drawn from row " +
                      std::to_string(page_height) + ")");
    if (edges.empty()) continue;
    std::string s;
    for (const auto& e : edges) s += (s.empty() ? "" : " and ") + e;
    problem(d, picture + " does not lie within the page: it " + s);
  }
}

// Where a page's pictures put ink, drawn by the system's own picture drawing.
class PictureInk {
 public:
  PictureInk() : machine_(config()), scope_(machine_) {
    display_state_reset();
    display_select(pc::adapter::vga);
    set_draw_mode(1);
    graphics_mode_on();
  }
  ~PictureInk() { display_state_reset(); }
  void clear() { screen_clear(); }
  void draw(const Picture& p) { picture_draw(p); }
  // Whether any pixel of the page rectangle is ink.
  bool ink_in(int left, int top, int right, int bottom) const {
    for (int y = std::max(0, top); y < std::min(bottom, page_height); ++y) {
      const int sy = y + 8;  // the page stands 8 pixels into the CGA screen
      const uint8_t* row = machine_.display_memory() + pc::cga_page.row_start(sy);
      for (int x = std::max(0, left); x < std::min(right, page_width); ++x) {
        const int sx = x + 8;
        if (!(row[sx / 8] & (0x80 >> (sx % 8)))) return true;
      }
    }
    return false;
  }

 private:
  static pc::MachineConfig config() {
    pc::MachineConfig c;
    c.adapter = pc::adapter::vga;
    c.virtual_clock = true;
    return c;
  }
  pc::Machine machine_;
  pc::MachineScope scope_;
};

// Text, pictures and animations of a page must not cover one another: a drawn character over
// a picture's ink, two frames writing into the same cell, or a stroke over text on page 1.
void Linter::check_page_overlaps(DocFile& d) {
  const DocFile* overlay = nullptr;
  if (d.catalogued() && !info_overlay_name(d.doc.info).empty())
    overlay = doc_named(info_overlay_name(d.doc.info), "LESSON");
  std::vector<ScriptEntry> animations;
  if (d.catalogued() && overlay) {
    for (const std::string& a : info_animation_names(d.doc.info))
      for (const auto& e : script_)
        if (same_name(e.name, a)) animations.push_back(e);
  }

  PictureInk ink;
  for (uint16_t page = 1; page <= d.doc.page_count; ++page) {
    std::vector<const Document*> layers = {&d.doc};
    if (page == 1 && overlay && overlay->loaded) layers.push_back(&overlay->doc);
    ink.clear();
    for (const Document* layer : layers)
      for (const auto& p : layer->pictures)
        if (p->page == page) ink.draw(*p);

    std::vector<std::vector<int>> cells(page_rows + 1, std::vector<int>(page_columns + 1, 0));
    bool covered = false, crowded = false;
    for (const Document* layer : layers) {
      for (const auto& story : layer->stories) {
        story_layout(*story);
        for (const auto& f : story->frames) {
          if (f->page != page) continue;
          for (std::size_t row = 0; row < f->lines.size(); ++row) {
            const LineSlot& slot = f->lines[row];
            for (int j = 0; slot.start && j < slot.shown; ++j) {
              const uint8_t c = slot.start[j];
              if ((c & 0x7F) == ' ' && !(c & 0x80)) continue;
              const int col = f->rect.left + j, r = f->rect.top + static_cast<int>(row);
              if (col < 1 || col > page_columns || r < 1 || r > page_rows) continue;
              if (++cells[r][col] == 2 && !crowded) {
                crowded = true;
                problem(d, "page " + std::to_string(page) + ": two texts are drawn into cell " +
                               std::to_string(col) + ", " + std::to_string(r));
              }
              const int x = (col - 1) * 8, y = (r - 1) * 8;
              if (!covered && ink.ink_in(x, y, x + 8, y + 8)) {
                covered = true;
                problem(d, "page " + std::to_string(page) + ": text at column " +
                               std::to_string(col) + ", row " + std::to_string(r) +
                               " is drawn over a picture");
              }
            }
          }
        }
      }
    }
    if (page != 1) continue;
    for (const auto& a : animations) {
      for (const Stroke& s : strokes_of(a)) {
        bool hit = false;
        for (int r = std::max(1, s.pixels.top / 8 + 1);
             !hit && r <= std::min<int>(page_rows, (s.pixels.bottom - 1) / 8 + 1); ++r)
          for (int c = std::max(1, s.pixels.left / 8 + 1);
               !hit && c <= std::min<int>(page_columns, (s.pixels.right - 1) / 8 + 1); ++c)
            hit = cells[r][c] > 0;
        if (hit) {
          problem(d, "animation " + a.name + " draws over the text of page 1");
          break;
        }
      }
    }
  }
}

// A document whose text names a lesson gives the golfer a key to it: "see Lesson 5" with no
// key to LESSON5.FMR leaves them to find it through the menus. An illustration's keys open
// only illustrations, so an illustration cannot name a lesson at all.
void Linter::check_lesson_references(DocFile& d) {
  if (!d.has_info() || !(d.catalogued() || d.kind() == kind_illustration)) return;
  std::set<int> keyed;
  for (const auto& key : info_keys(d.doc.info)) {
    int n = 0;
    if (std::sscanf(upper(key.target).c_str(), "LESSON%d.FMR", &n) == 1 &&
        upper(key.target) == "LESSON" + std::to_string(n) + ".FMR")
      keyed.insert(n);
  }
  const int own = d.catalogued() ? info_lesson_number(d.doc.info) : 0;
  std::set<int> reported;
  for (auto& story : d.doc.stories) {
    const uint8_t* text = story->text.data();
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    story_layout(*story);
    for (const LessonReference& ref : lesson_references(text, length)) {
      if (ref.number == own || keyed.count(ref.number) || !reported.insert(ref.number).second)
        continue;
      // The page the golfer reads it on: the frame whose lines hold the offset.
      int page = story->frames.empty() ? 0 : story->frames[0]->page;
      for (const auto& f : story->frames)
        for (const LineSlot& slot : f->lines)
          if (slot.start && slot.start <= text + ref.at &&
              text + ref.at < slot.start + std::max<int>(slot.advance, 1))
            page = f->page;
      const std::string where =
          "page " + std::to_string(page) + " names Lesson " + std::to_string(ref.number);
      if (d.kind() == kind_illustration)
        problem(d, where + ", but an illustration's keys open only illustrations");
      else
        problem(d, where + " but no key opens LESSON" + std::to_string(ref.number) + ".FMR");
    }
  }
}

int Linter::run() {
  lesson_files_ = files_of("LESSON");
  illus_files_ = files_of("ILLUS");
  load_documents();
  check_sides();
  check_catalogue();
  check_keywords();
  read_script();
  for (auto& d : docs_) {
    if (!d.loaded) continue;
    if (d.catalogued()) {
      check_list_entry(d);
      check_overlay_and_animations(d);
    }
    if (d.has_info()) check_keys(d);
    check_lesson_references(d);
    check_stories(d);
    check_pictures(d);
    check_page_overlaps(d);
  }
  return problems_;
}

}  // namespace

int lint_home(const fs::path& home, const fs::path& sources, std::ostream& out) {
  Linter linter(home, sources, out);
  return linter.run();
}

int lint_document(const fs::path& home, const std::string& name, const fs::path& source,
                  const SourceLines& lines, std::ostream& out) {
  Linter linter(home, {}, out);
  linter.only(name, source, lines);
  return linter.run();
}

}  // namespace fmrtool
