// Page turns and document loading: page_draw of a dense text page and of a full-page picture,
// doc_load of a typical lesson (from memory and through a DOS drive).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "pc/machine.h"
#include "raster/packed_row.h"
#include "raster/raster.h"

namespace {

Rect cells(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  return r;
}

// Prose with emphasis now and then, long enough for `chars` characters.
std::string prose(std::size_t chars, unsigned seed) {
  static const char* words[] = {"the",    "club", "face",   "path",  "swing",     "impact", "grip",
                                "stance", "ball", "target", "hands", "shoulders", "down"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < chars) {
    std::string w = words[rng() % 13];
    if (rng() % 11 == 0) {
      for (auto& c : w) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    }
    s += w;
    s += rng() % 17 == 0 ? '\n' : ' ';
  }
  return s;
}

// A packed picture of `width` x `height` pixels: line art on paper.
std::unique_ptr<Picture> art(int left, int top, uint16_t page, int width, int height,
                             unsigned seed) {
  auto p = picture_new(cells(left, top, left + width / 8, top + height / 8), page);
  p->row_bytes = static_cast<uint16_t>((width + 7) / 8);
  rect_set(p->image_rect, 0, 0, width, height);
  std::mt19937 rng(seed);
  std::vector<uint8_t> row(p->row_bytes), packed(packed_row_max(p->row_bytes));
  for (int y = 0; y < height; ++y) {
    for (auto& b : row) b = rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : 0xFF;
    const std::size_t n = packed_row_encode(row.data(), row.size(), packed.data());
    p->image.insert(p->image.end(), packed.begin(), packed.begin() + static_cast<long>(n));
  }
  p->image_length = static_cast<uint16_t>(p->image.size());
  p->name = "ART";
  return p;
}

void add_story(Document& doc, const std::string& text, std::vector<std::pair<Rect, uint16_t>> fr) {
  doc.stories.push_back(story_new());
  story_set_text(*doc.stories.back(), text);
  for (const auto& [r, page] : fr) doc.stories.back()->frames.push_back(frame_new(r, page));
  for (const auto& [r, page] : fr) doc.page_count = std::max(doc.page_count, page);
}

// A lesson as the library holds them: an information block, five pages, a title and a body
// story a page, three pictures.
Document lesson() {
  Document doc;
  InfoFields f;
  f.lesson_number = 7;
  f.title = "Slice";
  f.summary = prose(200, 1);
  f.keys = {{"Grip", "ILLUS3.FMR", 0, 0}, {"Aim", "LESSON10.FMR", 0, 0}};
  f.keywords = {"Slice", "Pull Slice"};
  f.animation_names = {"FLSLICE"};
  doc.info = *info_build(f);
  doc.info_length = static_cast<int16_t>(doc.info.size());
  for (uint16_t page = 1; page <= 5; ++page) {
    add_story(doc, "PAGE TITLE", {{cells(2, 1, 78, 2), page}});
    add_story(doc, prose(700, page), {{cells(2, 3, 46, 24), page}});
  }
  for (uint16_t page = 2; page <= 4; ++page)
    doc.pictures.push_back(art(48, 3, page, 224, 120, page));
  return doc;
}

struct Screen {
  Screen() : machine(pc::MachineConfig{}), scope(machine) {
    display_select(9);
    display_state().font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i)
      display_state().font[i] = static_cast<uint8_t>(i * 37);
    screen_clear();
  }
  pc::Machine machine;
  pc::MachineScope scope;
};

void BM_PageDrawDenseText(benchmark::State& state) {
  Screen screen;
  Document doc;
  // Two stories side by side, each 39 columns by 23 full rows.
  add_story(doc, prose(39 * 23 * 2, 11), {{cells(1, 1, 40, 24), 1}});
  add_story(doc, prose(39 * 23 * 2, 12), {{cells(40, 1, 79, 24), 1}});
  doc_bind_display(doc);
  for (auto _ : state) {
    page_draw(doc, 1, true);
    benchmark::DoNotOptimize(screen.machine.display_memory()[0x8000]);
  }
}
BENCHMARK(BM_PageDrawDenseText);

void BM_PageDrawFullPagePicture(benchmark::State& state) {
  Screen screen;
  Document doc;
  doc.pictures.push_back(art(1, 1, 1, 624, 184, 5));
  doc.page_count = 1;
  doc_bind_display(doc);
  for (auto _ : state) {
    page_draw(doc, 1, true);
    benchmark::DoNotOptimize(screen.machine.display_memory()[0x8000]);
  }
}
BENCHMARK(BM_PageDrawFullPagePicture);

void BM_PageDrawLessonPage(benchmark::State& state) {
  Screen screen;
  Document doc = lesson();
  doc_bind_display(doc);
  for (auto _ : state) {
    page_draw(doc, 3, true);
    benchmark::DoNotOptimize(screen.machine.display_memory()[0x8000]);
  }
}
BENCHMARK(BM_PageDrawLessonPage);

void BM_DocLoadLessonFromMemory(benchmark::State& state) {
  Document doc = lesson();
  MemoryFile out;
  doc_save_file(out, doc);
  const std::vector<uint8_t> bytes = out.bytes();
  state.counters["bytes"] = static_cast<double>(bytes.size());
  for (auto _ : state) {
    MemoryFile in(bytes);
    Document loaded;
    if (!doc_load_file(in, loaded)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.page_count);
  }
}
BENCHMARK(BM_DocLoadLessonFromMemory);

void BM_DocLoadLessonThroughDos(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "fm-document-bench";
  std::filesystem::create_directories(dir);
  pc::MachineConfig config;
  config.fixed_disk = dir;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  Document doc = lesson();
  if (!doc_save("C:\\LESSON7.FMR", &doc)) state.SkipWithError("save failed");
  for (auto _ : state) {
    Document loaded;
    if (!doc_load("C:\\LESSON7.FMR", &loaded)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.page_count);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DocLoadLessonThroughDos);

}  // namespace
