// fmrtool: makes, inspects and renders FMR documents; its commands are listed in
// tools/fmrtool/commands.cpp.
//
// Exit status 0 on success, 1 for a file that cannot be read or written or is damaged, 2 for a
// bad command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_format.h"
#include "app/install_paths.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "host/render/render.h"
#include "host/render/screen_text.h"
#include "host/shot/shot.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "tools/fmrtool/authoring.h"
#include "tools/fmrtool/commands.h"
#include "tools/fmrtool/lint.h"
#include "tools/fmrtool/preview.h"
#include "tools/fmrtool/source_form.h"
#include "tools/fmrtool/tool_status.h"

namespace fs = std::filesystem;

namespace {

using fmrtool::exit_failed;
using fmrtool::exit_ok;
using fmrtool::exit_usage;

int usage() {
  const char* lead = "usage: ";
  for (const auto& c : fmrtool::command_help()) {
    std::cerr << lead << "fmrtool " << c.synopsis << "\n";
    lead = "       ";
  }
  return exit_usage;
}

int help() {
  std::string out = "usage: fmrtool COMMAND ...\n\n";
  for (const auto& c : fmrtool::command_help()) app::append_help_row(out, c.synopsis, c.does);
  std::cout << out;
  return exit_ok;
}

int fail(const std::string& message) {
  std::cerr << "fmrtool: " << message << "\n";
  return exit_failed;
}

bool read_host_file(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_host_file(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Loads a document file of the host; on failure the message says why.
bool load(const fs::path& file, Document& doc, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_host_file(file, bytes)) {
    error = file.string() + ": cannot read the file";
    return false;
  }
  MemoryFile memory(std::move(bytes));
  if (!doc_load_file(memory, doc)) {
    error = file.string() + ": not a readable FMR document (damaged or cut short)";
    return false;
  }
  return true;
}

bool save(const fs::path& file, Document& doc, std::string& error) {
  MemoryFile memory;
  if (!doc_save_file(memory, doc)) {
    error = file.string() +
            ": the document cannot be stored (a picture without image bytes, "
            "or a text or list too long for the format)";
    return false;
  }
  if (!write_host_file(file, memory.bytes())) {
    error = file.string() + ": cannot write the file";
    return false;
  }
  return true;
}

// A string of document bytes for people: printable ASCII as is, anything else as \xNN.
std::string readable(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127 && c != '\\') {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  return out;
}

// A JSON string; bytes outside printable ASCII become \u00NN (the byte as a code point).
std::string json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 32 && u < 127) {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", u);
      out += buf;
    }
  }
  return out + "\"";
}

const char* kind_name(int16_t kind) {
  if (kind == 0 || kind == 1) return "lesson";
  if (kind == 2) return "illustration";
  return "other";
}

int command_info(const fs::path& file, bool as_json) {
  std::vector<uint8_t> bytes;
  if (!read_host_file(file, bytes)) return fail(file.string() + ": cannot read the file");
  MemoryFile memory(std::move(bytes));
  FmrHeader h;
  std::vector<uint8_t> block;
  int16_t length = 0;
  if (!fmr_read_header(memory, h)) {
    return fail(file.string() + ": not an FMR document (shorter than its 36-byte header)");
  }
  if (!doc_read_info_file(memory, block, &length)) {
    return fail(file.string() + ": the information section is cut short");
  }
  const auto keys = info_keys(block);
  const auto animations = info_animation_names(block);
  const auto keywords = info_keywords(block);
  if (as_json) {
    std::ostringstream o;
    o << "{\"header\": {\"version\": " << h.version << ", \"info_offset\": " << h.info_offset
      << ", \"info_length\": " << h.info_length << ", \"text_offset\": " << h.text_offset
      << ", \"text_length\": " << h.text_length << ", \"story_offset\": " << h.story_offset
      << ", \"story_length\": " << h.story_length << ", \"picture_offset\": " << h.picture_offset
      << ", \"picture_length\": " << h.picture_length << "},\n \"info\": ";
    if (block.empty()) {
      o << "null}\n";
    } else {
      o << "{\"length\": " << length << ", \"kind\": " << info_kind(block) << ", \"kind_name\": \""
        << kind_name(info_kind(block)) << "\", \"lesson\": " << info_lesson_number(block)
        << ",\n  \"title\": " << json(info_title(block))
        << ",\n  \"summary\": " << json(info_summary(block))
        << ",\n  \"overlay\": " << json(info_overlay_name(block))
        << ",\n  \"label_width\": " << info_label_width(block)
        << ", \"target_width\": " << info_target_width(block) << ",\n  \"keys\": [";
      for (std::size_t i = 0; i < keys.size(); ++i) {
        o << (i ? ", " : "") << "{\"label\": " << json(keys[i].label)
          << ", \"target\": " << json(keys[i].target) << "}";
      }
      o << "],\n  \"animations\": [";
      for (std::size_t i = 0; i < animations.size(); ++i) {
        o << (i ? ", " : "") << json(animations[i]);
      }
      o << "],\n  \"keyword_width\": " << info_keyword_width(block) << ", \"keywords\": [";
      for (std::size_t i = 0; i < keywords.size(); ++i) o << (i ? ", " : "") << json(keywords[i]);
      o << "]}}\n";
    }
    std::cout << o.str();
    return exit_ok;
  }
  std::ostringstream o;
  o << "version " << h.version << "\n"
    << "info section " << h.info_offset << " + " << h.info_length << "\n"
    << "text section " << h.text_offset << " + " << h.text_length << "\n"
    << "story section " << h.story_offset << " + " << h.story_length << "\n"
    << "picture section " << h.picture_offset << " + " << h.picture_length << "\n";
  if (block.empty()) {
    o << "no information block (info_length " << length << ")\n";
  } else {
    o << "info length " << length << "\n"
      << "kind " << info_kind(block) << " (" << kind_name(info_kind(block)) << ")\n"
      << "lesson " << info_lesson_number(block) << "\n"
      << "title " << readable(info_title(block)) << "\n"
      << "summary " << readable(info_summary(block)) << "\n"
      << "overlay " << readable(info_overlay_name(block)) << "\n"
      << "keys " << keys.size() << " (label width " << info_label_width(block) << ", target width "
      << info_target_width(block) << ")\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      o << "  F" << i + 1 << " " << readable(keys[i].label) << " -> " << readable(keys[i].target)
        << "\n";
    }
    o << "animations " << animations.size() << "\n";
    for (const auto& a : animations) o << "  " << readable(a) << "\n";
    o << "keywords " << keywords.size() << " (width " << info_keyword_width(block) << ")\n";
    for (const auto& k : keywords) o << "  " << readable(k) << "\n";
  }
  std::cout << o.str();
  return exit_ok;
}

int command_dump(const fs::path& file) {
  Document doc;
  std::string error;
  if (!load(file, doc, error)) return fail(error);
  std::ostringstream o;
  o << "pages " << doc.page_count << "\n"
    << "info length " << doc.info_length << "\n"
    << "stories " << doc.stories.size() << "\n";
  int s = 0;
  for (const auto& story : doc.stories) {
    ++s;
    o << "story " << s << ": " << story_text_length(*story) << " characters, capacity "
      << story->capacity << ", " << story->frames.size() << " frames\n";
    int f = 0;
    for (const auto& frame : story->frames) {
      ++f;
      const Rect& r = frame->rect;
      o << "  frame " << f << ": page " << frame->page << ", top " << r.top << " left " << r.left
        << " bottom " << r.bottom << " right " << r.right << " (" << (r.right - r.left) << " x "
        << (r.bottom - r.top) << ")\n";
    }
    for (const auto& line : fmrtool::text_to_lines(story->text.data())) {
      o << "  |" << (line.empty() ? "" : " " + line) << "\n";
    }
  }
  o << "pictures " << doc.pictures.size() << "\n";
  int p = 0;
  for (const auto& pic : doc.pictures) {
    ++p;
    const Rect& r = pic->rect;
    const Rect& ir = pic->image_rect;
    o << "picture " << p << ": page " << pic->page << ", cell left " << r.left << " top " << r.top
      << " (rect " << r.top << " " << r.left << " " << r.bottom << " " << r.right << "), offset "
      << pic->x_offset << " " << pic->y_offset << ", image rect " << ir.top << " " << ir.left << " "
      << ir.bottom << " " << ir.right << ", " << pic->row_bytes << " bytes a row, "
      << pic->image_length << " bytes, name " << readable(pic->name) << "\n";
  }
  std::cout << o.str();
  return exit_ok;
}

int command_resave(const fs::path& in, const fs::path& out) {
  Document doc;
  std::string error;
  if (!load(in, doc, error) || !save(out, doc, error)) return fail(error);
  return exit_ok;
}

int command_layout(const fs::path& file) {
  Document doc;
  std::string error;
  if (!load(file, doc, error)) return fail(error);
  std::ostringstream o;
  int s = 0;
  for (auto& story : doc.stories) {
    ++s;
    story_layout(*story);
    int f = 0;
    for (const auto& frame : story->frames) {
      ++f;
      o << "story " << s << " frame " << f << " page " << frame->page << "\n";
      for (const LineSlot& slot : frame->lines) {
        if (slot.start == nullptr) {
          o << "  - ";
        } else {
          o << "  " << (slot.start - story->text.data()) << " ";
        }
        o << slot.advance << " " << slot.shown << "\n";
      }
    }
  }
  std::cout << o.str();
  return exit_ok;
}

int command_render(const fs::path& font_file, bool hercules, const fs::path& in,
                   const std::string& page_text, const fs::path& out) {
  char* end = nullptr;
  const long page = std::strtol(page_text.c_str(), &end, 10);
  if (page_text.empty() || *end != '\0' || page < 0 || page > 65535) {
    std::cerr << "fmrtool: PAGE must be a number from 0 to 65535\n";
    return exit_usage;
  }
  std::vector<uint8_t> font;
  if (!read_host_file(font_file, font)) return fail(font_file.string() + ": cannot read the font");
  if (font.size() < font_size) {
    return fail(font_file.string() + ": a font has " + std::to_string(font_size) + " bytes");
  }
  Document doc;
  std::string error;
  if (!load(in, doc, error)) return fail(error);

  pc::MachineConfig config;
  config.adapter = hercules ? pc::adapter::hercules : pc::adapter::vga;
  config.virtual_clock = true;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  display_state_reset();
  display_select(static_cast<int16_t>(config.adapter));
  display_state().font = std::make_unique<uint8_t[]>(font_size);
  std::memcpy(display_state().font.get(), font.data(), font_size);
  set_draw_mode(1);
  graphics_mode_on();
  machine.video().colour_select = 0x0F;  // lit pixels white, as the program's colour set-up does
  doc_bind_display(doc);
  page_draw(doc, static_cast<uint16_t>(page), true);

  std::string ext = out.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool written = ext == ".png" ? render::write_png(render::render_screen(machine), out)
                                     : write_host_file(out, render::pbm_shot(machine));
  display_state_reset();
  if (!written) return fail(out.string() + ": cannot write the image");
  return exit_ok;
}

int command_compile(const fs::path& source, const fs::path& out) {
  Document doc;
  std::string error;
  if (!fmrtool::source_compile(source, doc, error)) return fail(error);
  if (!save(out, doc, error)) return fail(error);
  return exit_ok;
}

int command_decompile(const fs::path& in, const fs::path& dir) {
  Document doc;
  std::string error;
  if (!load(in, doc, error)) return fail(error);
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string stem = in.stem().string();
  for (auto& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<fmrtool::OutputFile> files;
  const std::string text = fmrtool::source_decompile(doc, stem, files);
  files.push_back({stem + ".fms", std::vector<uint8_t>(text.begin(), text.end())});
  for (const auto& f : files) {
    if (!write_host_file(dir / f.name, f.bytes)) {
      return fail((dir / f.name).string() + ": cannot write the file");
    }
  }
  return exit_ok;
}

// The font of the lesson library this fmrtool belongs to.
fs::path bundled_font() { return fmrtool::bundled_library() / "standard.fnt"; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" && args.empty()) return help();
  if (command == "--version" && args.empty()) {
    std::cout << "fmrtool " << FM_VERSION << "\n";
    return exit_ok;
  }
  if (command == "info") {
    bool as_json = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
      if (a == "--json") {
        as_json = true;
      } else {
        files.push_back(a);
      }
    }
    if (files.size() != 1) return usage();
    return command_info(files[0], as_json);
  }
  if (command == "dump" && args.size() == 1) return command_dump(args[0]);
  if (command == "resave" && args.size() == 2) return command_resave(args[0], args[1]);
  if (command == "layout" && args.size() == 1) return command_layout(args[0]);
  if (command == "compile" && args.size() == 2) return command_compile(args[0], args[1]);
  if (command == "decompile" && args.size() == 2) return command_decompile(args[0], args[1]);
  if (command == "new") return fmrtool::command_new(args);
  if (command == "add") return fmrtool::command_add(args);
  if (command == "remove") return fmrtool::command_remove(args);
  if (command == "preview") return fmrtool::command_preview(args);
  if (command == "lint" && !args.empty() && fs::path(args[0]).extension() == ".fms")
    return fmrtool::command_lint_source(args);
  if (command == "lint" && (args.size() == 1 || (args.size() == 3 && args[1] == "--sources"))) {
    const int problems = fmrtool::lint_home(args[0], args.size() == 3 ? args[2] : "", std::cout);
    if (problems > 0)
      std::cerr << "fmrtool lint: " << problems << " problem(s) in " << args[0] << "\n";
    return problems > 0 ? exit_failed : exit_ok;
  }
  if (command == "render") {
    fs::path font = bundled_font();
    bool hercules = false;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--font" && i + 1 < args.size()) {
        font = args[++i];
      } else if (args[i] == "--hercules") {
        hercules = true;
      } else {
        rest.push_back(args[i]);
      }
    }
    if (rest.size() != 3) return usage();
    return command_render(font, hercules, rest[0], rest[1], rest[2]);
  }
  return usage();
}
