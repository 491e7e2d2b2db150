#include "tools/fmrtool/authoring.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "app/install_paths.h"
#include "app/library_seed.h"
#include "app/user_home.h"
#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "pc/dos.h"
#include "tools/fmrtool/home_documents.h"
#include "tools/fmrtool/lint.h"
#include "tools/fmrtool/source_form.h"
#include "tools/fmrtool/staged_home.h"
#include "tools/fmrtool/template.h"
#include "tools/fmrtool/tool_status.h"

namespace fs = std::filesystem;

namespace fmrtool {
namespace {

// The first number `new` offers: above every bundled document's.
constexpr int16_t first_own_lesson = 101;

int fail(const std::string& message) {
  std::cerr << "fmrtool: " << message << "\n";
  return exit_failed;
}

int usage(const char* synopsis) {
  std::cerr << "usage: fmrtool " << synopsis << "\n";
  return exit_usage;
}

std::string lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A DOS name for the document of a folder: its letters and digits, at most eight, upper case.
std::string document_name(const fs::path& dir, TemplateKind kind) {
  std::string name;
  for (char c : fs::absolute(dir).lexically_normal().filename().string())
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // LESSON* and ILLUS* are how the program tells the two sides apart.
  if (name.empty() || name.rfind("LESSON", 0) == 0 || name.rfind("ILLUS", 0) == 0)
    name = kind == TemplateKind::lesson ? "MYLESSON" : "MYILLUS";
  return name;
}

// Writes a new file; never replaces one that is there.
bool write_new(const fs::path& file, const std::string& text, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = file.string() + ": " +
            (errno == EEXIST ? "is there already; it is left as it is" : std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (done != text.size() || !closed) {
    error = file.string() + ": cannot write the file";
    ::unlink(file.c_str());
    return false;
  }
  return true;
}

// The words after a command: `--NAME VALUE` pairs of `with_value`, and the others.
struct Words {
  std::vector<std::string> plain;
  std::vector<std::pair<std::string, std::string>> named;
};
std::optional<Words> split(const std::vector<std::string>& args,
                           const std::vector<std::string>& with_value) {
  Words w;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
      if (i + 1 == args.size()) return std::nullopt;
      w.named.emplace_back(a, args[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      return std::nullopt;
    } else {
      w.plain.push_back(a);
    }
  }
  return w;
}
std::string value_of(const Words& w, const std::string& name) {
  for (const auto& [n, v] : w.named)
    if (n == name) return v;
  return {};
}

// The home the commands work on: DIR of --data, or the per-user home, made or brought up to
// date from the installed library first so that the bundled documents are there to compare.
bool settle(const std::string& data, fs::path& home, std::string& error) {
  if (!data.empty()) {
    home = data;
    std::error_code ec;
    if (!fs::is_directory(home, ec)) {
      error = home.string() + ": not a folder (a program home holds LESSON/ and ILLUS/)";
      return false;
    }
    return true;
  }
  home = app::per_user_home();
  if (home.empty()) {
    error = "cannot tell where your home folder is (HOME is not set); give --data DIR";
    return false;
  }
  app::SeedResult result;
  const fs::path library = bundled_library();
  std::error_code ec;
  if (!fs::is_directory(library, ec)) {
    error = "no lesson library installed at " + library.string() + "; give --data DIR";
    return false;
  }
  if (!app::seed_home(library, home, result, error)) {
    error = "cannot bring your home folder " + home.string() + " up to date (" + error + ")";
    return false;
  }
  return true;
}

// A document to add: its bytes as they will be stored, and what it says of itself.
struct Incoming {
  std::string name;  // NAME.FMR
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> info;
};

bool read_incoming(const fs::path& source, Incoming& in, std::string& error) {
  in.name = upper_case(source.stem().string()) + ".FMR";
  Document doc;
  if (lower(source.extension().string()) == ".fms") {
    if (!source_compile(source, doc, error)) return false;
    MemoryFile memory;
    if (!doc_save_file(memory, doc)) {
      error = source.string() + ": the document cannot be stored (too large for the format)";
      return false;
    }
    in.bytes = memory.bytes();
  } else {
    std::ifstream file(source, std::ios::binary);
    if (!file) {
      error = source.string() + ": cannot read the file";
      return false;
    }
    in.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    MemoryFile memory(in.bytes);
    if (!doc_load_file(memory, doc)) {
      error = source.string() + ": not a readable FMR document (damaged or cut short)";
      return false;
    }
  }
  in.info = doc.info;
  if (!pc::dos_valid_name(in.name) || in.name.size() > 12) {
    error = source.string() + ": the document would be called " + in.name +
            ", which is not a DOS name (rename the source: up to 8 letters or digits)";
    return false;
  }
  if (in.info.empty()) {
    error = source.string() +
            ": has no information block (no kind, no title), so the program "
            "would never find it";
    return false;
  }
  return true;
}

// Why `in` cannot go into the home, or empty.
std::string clash(const Incoming& in, const std::vector<HomeDocument>& there,
                  const std::vector<std::string>& bundled) {
  const std::string side = side_for_kind(info_kind(in.info));
  if (side.empty()) {
    return "is of kind " + std::to_string(info_kind(in.info)) +
           ", neither a lesson (kind lesson) nor an illustration (kind illustration)";
  }
  if (side == "ILLUS" && upper_case(in.name).rfind("LESSON", 0) == 0)
    return "an illustration called LESSON... would make ILLUS/ look like the lesson side";
  const bool catalogued = side == "LESSON";
  for (const auto& d : there) {
    const std::string where = d.side + "/" + d.name;
    const bool is_bundled = std::any_of(bundled.begin(), bundled.end(), [&](const std::string& b) {
      return upper_case(b) == upper_case(where);
    });
    const std::string whose = is_bundled ? "one of the bundled documents" : "already there";
    if (upper_case(d.name) == in.name) {
      return "the name " + in.name + " is taken by " + where + " (" + whose +
             "); rename the source" + (is_bundled ? "" : ", or remove the other first");
    }
    if (catalogued && d.catalogued && d.lesson == info_lesson_number(in.info)) {
      return "lesson number " + std::to_string(d.lesson) + " is taken by " + where + " (" + whose +
             "); give the \"lesson\" line another number";
    }
  }
  return {};
}

// Stores the document in its side's folder (made when missing) under a name nothing has.
bool store(const fs::path& home, const Incoming& in, std::string& error, fs::path& stored) {
  const std::string side = side_for_kind(info_kind(in.info));
  fs::path folder = home_side(home, side);
  if (folder.empty()) {
    folder = home / side;
    if (::mkdir(folder.c_str(), 0777) != 0) {
      // Something of that name that is no folder (a link, a file) is left alone.
      error = "cannot make the folder " + folder.string() + ": " +
              (errno == EEXIST ? "something else of that name is there" : std::strerror(errno));
      return false;
    }
  }
  stored = folder / in.name;
  return write_new(stored, std::string(in.bytes.begin(), in.bytes.end()), error);
}

}  // namespace

fs::path bundled_library() {
  fs::path installed = app::installed_library();
  std::error_code ec;
  if (!installed.empty() && fs::is_directory(installed, ec)) return installed;
  return (app::own_folder() / FM_BUILD_HOME).lexically_normal();
}

int command_new(const std::vector<std::string>& args) {
  const char* synopsis = "new DIR [--kind lesson|illustration]";
  const auto words = split(args, {"--kind"});
  if (!words || words->plain.size() != 1) return usage(synopsis);
  const std::string kind_word = value_of(*words, "--kind");
  if (!kind_word.empty() && kind_word != "lesson" && kind_word != "illustration")
    return usage(synopsis);
  const TemplateKind kind =
      kind_word == "illustration" ? TemplateKind::illustration : TemplateKind::lesson;
  const fs::path dir = words->plain[0];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": cannot make the folder");

  const std::string name = document_name(dir, kind);
  const std::string drawing = lower(name) + ".svg";
  // A number that neither the library nor the person's own lessons use yet.
  fs::path home = app::per_user_home();
  int16_t number = free_lesson_number(bundled_library(), first_own_lesson);
  if (!home.empty()) number = std::max(number, free_lesson_number(home, number));
  const Template t = make_template(kind, name, drawing, number);
  std::string error;
  const fs::path source = dir / (name + ".fms");
  if (fs::exists(source, ec) || fs::exists(dir / drawing, ec)) {
    return fail((fs::exists(source, ec) ? source : dir / drawing).string() +
                ": is there already; nothing was written");
  }
  if (!write_new(source, t.source, error) || !write_new(dir / drawing, t.drawing, error))
    return fail(error);
  std::cout << "fmrtool: wrote " << source.string() << " and " << (dir / drawing).string()
            << "; edit them, try them with: fmrtool preview " << source.string() << "\n";
  return exit_ok;
}

int command_add(const std::vector<std::string>& args) {
  const char* synopsis = "add SRC... [--data DIR]";
  const auto words = split(args, {"--data"});
  if (!words || words->plain.empty()) return usage(synopsis);
  fs::path home;
  std::string error;
  if (!settle(value_of(*words, "--data"), home, error)) return fail(error);
  const auto bundled = app::library_files_recorded(home);
  // Every document is checked against the home and the others before any is stored.
  std::vector<Incoming> incoming;
  auto there = home_documents(home);
  for (const auto& source : words->plain) {
    Incoming in;
    if (!read_incoming(source, in, error)) return fail(error);
    const std::string why = clash(in, there, bundled);
    if (!why.empty()) return fail(source + ": not added: " + why);
    there.push_back({side_for_kind(info_kind(in.info)), in.name,
                     side_for_kind(info_kind(in.info)) == "LESSON", info_lesson_number(in.info)});
    incoming.push_back(std::move(in));
  }
  for (const auto& in : incoming) {
    fs::path stored;
    if (!store(home, in, error, stored)) return fail(error);
    std::cout << "fmrtool: added " << stored.string() << "\n";
  }
  return exit_ok;
}

int command_lint_source(const std::vector<std::string>& args) {
  const char* synopsis = "lint SRC.fms [--data DIR]";
  const auto words = split(args, {"--data"});
  if (!words || words->plain.size() != 1) return usage(synopsis);
  const fs::path source = words->plain[0];
  const std::string data = value_of(*words, "--data");
  const fs::path home = data.empty() ? bundled_library() : fs::path(data);
  Document doc;
  SourceLines lines;
  std::string error;
  if (!source_compile(source, doc, error, &lines)) {
    std::cout << error << "\n";
    std::cerr << "fmrtool lint: " << source.string() << " does not compile\n";
    return exit_failed;
  }
  const std::string name = upper_case(source.stem().string()) + ".FMR";
  MemoryFile memory;
  StagedHome stage;
  if (!doc_save_file(memory, doc)) return fail(source.string() + ": too large to store");
  if (!stage.make(home, name, error) ||
      !stage.put(name, info_kind(doc.info), memory.bytes(), error))
    return fail(error);
  const int problems = lint_document(stage.path(), name, source, lines, std::cout);
  if (problems > 0)
    std::cerr << "fmrtool lint: " << problems << " problem(s) in " << source.string() << "\n";
  return problems > 0 ? exit_failed : exit_ok;
}

int command_remove(const std::vector<std::string>& args) {
  const char* synopsis = "remove NAME [--data DIR]";
  const auto words = split(args, {"--data"});
  if (!words || words->plain.size() != 1) return usage(synopsis);
  fs::path home;
  std::string error;
  if (!settle(value_of(*words, "--data"), home, error)) return fail(error);
  std::string name = upper_case(fs::path(words->plain[0]).filename().string());
  if (fs::path(name).extension().empty()) name += ".FMR";
  const auto bundled = app::library_files_recorded(home);
  for (const auto& d : home_documents(home)) {
    if (upper_case(d.name) != name) continue;
    const std::string where = d.side + "/" + d.name;
    for (const auto& b : bundled)
      if (upper_case(b) == upper_case(where))
        return fail(where + " is a bundled document, not one you added; it stays");
    const fs::path file = home / d.side / d.name;
    if (::unlink(file.c_str()) != 0)
      return fail("cannot remove " + file.string() + ": " + std::strerror(errno));
    std::cout << "fmrtool: removed " << file.string() << "\n";
    return exit_ok;
  }
  return fail(name + ": no such document in " + home.string());
}

}  // namespace fmrtool
