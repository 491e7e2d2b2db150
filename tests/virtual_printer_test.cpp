#include "host/printer/virtual_printer.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer/pdf_page.h"
#include "pc/machine.h"
#include "print/printer.h"
#include "support/sheet_png.h"
#include "support/test_support.h"

namespace {

using host::PrintedPage;
using host::VirtualPrinter;

// A page bitmap with ink scattered over it, and some in the corners.
std::vector<uint8_t> patterned_bitmap(unsigned seed) {
  std::vector<uint8_t> bitmap(page_bitmap_size, 0xFF);
  std::mt19937 random(seed);
  for (auto& b : bitmap) b = static_cast<uint8_t>(random() | random());  // mostly paper
  bitmap[0] &= 0x7F;                                                     // screen pixel (0, 0)
  bitmap[199 * page_bitmap_row_bytes + 79] &= 0xFE;                      // screen pixel (639, 199)
  return bitmap;
}

bool screen_ink(const std::vector<uint8_t>& bitmap, int x, int y) {
  return ((bitmap[y * page_bitmap_row_bytes + x / 8] >> (7 - x % 8)) & 1) == 0;
}

// Where screen pixel (x, y) lands on the sheet: the screen's width runs down the paper, its
// bottom row at the left, each screen row two dots across; a laser dot is 4 x 4 engine dots.
struct Placement {
  int left, top, scale;
};
constexpr Placement dot_matrix_place{host::dot_matrix_home_x, 0, 1};
constexpr Placement laser_place{host::pcl_origin_x + 480, host::pcl_origin_y + 270, 4};

// The sheet holds exactly the screen picture, turned as the printer prints it.
void expect_sheet_is_screen(const PrintedPage& page, const std::vector<uint8_t>& bitmap,
                            Placement at) {
  long inked = 0;
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool ink = screen_ink(bitmap, x, y);
      inked += ink ? 1 : 0;
      for (int k = 0; k < 2; ++k) {
        int px = at.left + (2 * (199 - y) + k) * at.scale;
        int py = at.top + x * at.scale;
        if (page.dot(px, py) != ink || page.dot(px + at.scale - 1, py + at.scale - 1) != ink) {
          ++wrong;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  long dots = 0;
  for (uint8_t d : page.dots) dots += d;
  EXPECT_EQ(dots, inked * 2 * at.scale * at.scale);  // and nothing else on the sheet
}

struct Recorder {
  std::vector<PrintedPage> pages;
  std::vector<std::filesystem::path> pngs;
  std::vector<int> jobs;  // pages of each finished job
  std::vector<std::filesystem::path> pdfs;
  void attach(VirtualPrinter& p) {
    p.on_page = [this](const PrintedPage& page, const std::filesystem::path& png) {
      pages.push_back(page);
      pngs.push_back(png);
    };
    p.on_job_done = [this](const std::filesystem::path& pdf, int n) {
      jobs.push_back(n);
      pdfs.push_back(pdf);
    };
  }
};

pc::MachineConfig printing_to(VirtualPrinter& printer) {
  pc::MachineConfig c;
  c.printer_sink = printer.sink();
  return c;
}

void print_job(int16_t choice, const std::vector<std::vector<uint8_t>>& pages) {
  print_job_start(choice);
  for (const auto& p : pages) page_print(choice, p.data());
  print_job_end(choice);
}

TEST(VirtualPrinter, EveryPrinterPrintsTheScreenTurnedAndEndsItsJob) {
  const auto first = patterned_bitmap(1);
  const auto second = patterned_bitmap(2);
  for (int16_t choice = -1; choice <= 18; ++choice) {
    VirtualPrinter printer;
    Recorder r;
    r.attach(printer);
    pc::Machine machine(printing_to(printer));
    pc::MachineScope scope(machine);
    print_job(choice, {first, second});
    // The job's end is found in the stream, before the printer is told to finish.
    ASSERT_EQ(r.jobs, std::vector<int>{2}) << choice;
    ASSERT_EQ(r.pages.size(), 2u) << choice;
    bool laser = choice == printer_laser_jet;
    const host::PaperGeometry& paper = laser ? host::laser_paper : host::dot_matrix_paper;
    EXPECT_EQ(r.pages[0].paper.width, paper.width) << choice;
    EXPECT_EQ(r.pages[0].paper.dpi_x, paper.dpi_x) << choice;
    EXPECT_EQ(r.pages[0].paper.dpi_y, paper.dpi_y) << choice;
    SCOPED_TRACE(choice);
    expect_sheet_is_screen(r.pages[0], first, laser ? laser_place : dot_matrix_place);
    if (choice == printer_epson || choice == printer_tandy || laser) {
      expect_sheet_is_screen(r.pages[1], second, laser ? laser_place : dot_matrix_place);
    }
    printer.finish();
    EXPECT_EQ(r.jobs.size(), 1u);
  }
}

TEST(VirtualPrinter, EscapeStopsThePageButTheSheetIsEjected) {
  const auto bitmap = patterned_bitmap(3);
  for (int16_t choice : {printer_epson, printer_laser_jet}) {
    VirtualPrinter printer;
    Recorder r;
    r.attach(printer);
    pc::Machine machine(printing_to(printer));
    pc::MachineScope scope(machine);
    print_job_start(choice);
    machine.type_key(27, 0x01);
    EXPECT_EQ(page_print(choice, bitmap.data()), 1);
    print_job_end(choice);
    ASSERT_EQ(r.jobs, std::vector<int>{1}) << choice;
    // Only the first line (8 screen columns) was printed.
    auto partial = bitmap;
    for (int y = 0; y < 200; ++y) {
      for (int c = 1; c < 81; ++c) partial[y * page_bitmap_row_bytes + c] = 0xFF;
    }
    expect_sheet_is_screen(r.pages[0], partial,
                           choice == printer_laser_jet ? laser_place : dot_matrix_place);
  }
}

TEST(VirtualPrinter, BlankPageIsABlankSheet) {
  VirtualPrinter printer;
  Recorder r;
  r.attach(printer);
  pc::Machine machine(printing_to(printer));
  pc::MachineScope scope(machine);
  std::vector<uint8_t> blank(page_bitmap_size, 0xFF);
  print_job(printer_ibm, {blank});
  ASSERT_EQ(r.jobs, std::vector<int>{1});
  long dots = 0;
  for (uint8_t d : r.pages[0].dots) dots += d;
  EXPECT_EQ(dots, 0);
}

TEST(VirtualPrinter, ConsecutiveJobsAreSeparate) {
  VirtualPrinter printer;
  Recorder r;
  r.attach(printer);
  pc::Machine machine(printing_to(printer));
  pc::MachineScope scope(machine);
  const auto bitmap = patterned_bitmap(4);
  print_job(printer_laser_jet, {bitmap, bitmap, bitmap});
  print_job(printer_laser_jet, {bitmap});
  print_job(printer_citizen, {bitmap, bitmap});
  print_job(printer_toshiba, {bitmap});
  print_job(printer_epson, {bitmap});
  EXPECT_EQ(r.jobs, (std::vector<int>{3, 1, 2, 1, 1}));
}

TEST(VirtualPrinter, FinishEjectsAndEndsWhatIsOpen) {
  const auto bitmap = patterned_bitmap(5);
  for (int16_t choice : {printer_epson, printer_laser_jet}) {
    VirtualPrinter printer;
    Recorder r;
    r.attach(printer);
    pc::Machine machine(printing_to(printer));
    pc::MachineScope scope(machine);
    print_job_start(choice);
    page_print(choice, bitmap.data());
    page_print(choice, bitmap.data());
    EXPECT_TRUE(r.jobs.empty()) << choice;
    printer.finish();
    EXPECT_EQ(r.jobs, std::vector<int>{2}) << choice;
  }
  // A sheet left in the printer without its form feed.
  VirtualPrinter printer;
  Recorder r;
  r.attach(printer);
  printer.feed({0x1B, 0x4B, 0x01, 0x00, 0x80, 0x0D, 0x0A});
  printer.finish();
  ASSERT_EQ(r.jobs, std::vector<int>{1});
  EXPECT_TRUE(r.pages[0].dot(host::dot_matrix_home_x, 0));
}

// A 1-bit PNG read back; its bit depth must be 1.
test_support::SheetPng png_read(const std::filesystem::path& path) {
  test_support::SheetPng img = test_support::sheet_png_read(path);
  EXPECT_EQ(img.bit_depth, 1) << path;
  return img;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(VirtualPrinter, WritesEachSheetAsPngAndEachJobAsPdf) {
  test_support::TempDir dir;
  const auto bitmap = patterned_bitmap(6);
  {
    VirtualPrinter printer(dir.path() / "prints");
    Recorder r;
    r.attach(printer);
    pc::Machine machine(printing_to(printer));
    pc::MachineScope scope(machine);
    print_job(printer_epson, {bitmap, bitmap});
    print_job(printer_laser_jet, {bitmap});
    ASSERT_EQ(r.pdfs.size(), 2u);
    EXPECT_EQ(r.pdfs[0], dir.path() / "prints" / "print-001.pdf");
    EXPECT_EQ(r.pdfs[1], dir.path() / "prints" / "print-002.pdf");
    ASSERT_EQ(r.pngs.size(), 3u);
    EXPECT_EQ(r.pngs[1], dir.path() / "prints" / "print-001-page-02.png");
    EXPECT_EQ(r.pngs[2], dir.path() / "prints" / "print-002-page-01.png");

    test_support::SheetPng dot = png_read(r.pngs[0]);
    EXPECT_EQ(dot.width, 510u);
    EXPECT_EQ(dot.height, 792u);
    EXPECT_EQ(dot.res_x, 2362u);  // 60 dots per inch
    EXPECT_EQ(dot.res_y, 2835u);  // 72 dots per inch
    EXPECT_EQ(dot.dots, r.pages[0].dots);
    test_support::SheetPng laser = png_read(r.pngs[2]);
    EXPECT_EQ(laser.width, 2550u);
    EXPECT_EQ(laser.res_x, 11811u);  // 300 dots per inch
    EXPECT_EQ(laser.dots, r.pages[2].dots);

    for (const auto& [pdf, pages] : {std::pair{r.pdfs[0], 2}, std::pair{r.pdfs[1], 1}}) {
      std::string text = file_text(pdf);
      EXPECT_EQ(text.rfind("%PDF", 0), 0u);
      std::size_t count = 0;
      for (std::size_t at = text.find("/Type /Page"); at != std::string::npos;
           at = text.find("/Type /Page", at + 1)) {
        if (text.compare(at, 12, "/Type /Pages") != 0) ++count;
      }
      EXPECT_EQ(count, static_cast<std::size_t>(pages)) << pdf;
    }
  }
  // A later run numbers its jobs after the ones already there.
  VirtualPrinter printer(dir.path() / "prints");
  Recorder r;
  r.attach(printer);
  pc::Machine machine(printing_to(printer));
  pc::MachineScope scope(machine);
  print_job(printer_ibm, {bitmap});
  ASSERT_EQ(r.pdfs.size(), 1u);
  EXPECT_EQ(r.pdfs[0], dir.path() / "prints" / "print-003.pdf");
}

// A sheet with one dot on it, ejected by its form feed.
const std::vector<uint8_t> one_dot_sheet = {0x1B, 0x4B, 0x01, 0x00, 0x80, 0x0D, 0x0A, 0x0C};

// Every entry below `dir` (links as links) with what it holds or where it points.
std::map<std::string, std::string> folder_state(const std::filesystem::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) {
      state[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      state[name] = file_text(e.path());
    } else {
      state[name] = "folder";
    }
  }
  return state;
}

// The home's prints/ folder and the files in it never lead a print outside the home: a link
// there that leads inside is followed, one that leads outside is refused (the job fails and
// says so), and a link among the files stays as it is: never written through, never removed, its
// job number taken.
// Canary files outside the home are never written, and nothing is created beside them.
TEST(VirtualPrinter, LinksNeverLeadPrintsOutsideTheHome) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // in the home: name, target
    std::vector<std::string> folders;                        // made in the home first
    const char* printed_to;  // the folder of the home the pages are in; null: refused
    const char* pdf;         // the job's PDF there
  };
  const Case cases[] = {
      {"prints/ a link to a folder outside", {{"prints", "@OUT@/folder"}}, {}, nullptr, nullptr},
      {"prints/ a dangling link outside", {{"prints", "@OUT@/new"}}, {}, nullptr, nullptr},
      {"prints/ a link to the home's parent", {{"prints", ".."}}, {}, nullptr, nullptr},
      {"no prints/ yet: it is made in the home", {}, {}, "prints", "print-001.pdf"},
      {"prints/ a link inside the home", {{"prints", "kept"}}, {"kept"}, "kept", "print-001.pdf"},
      {"a page a link to a canary: the job takes the next number",
       {{"prints/print-001-page-02.png", "@OUT@/CANARY.TXT"}},
       {"prints"},
       "prints",
       "print-002.pdf"},
      {"a page a dangling link outside: the job takes the next number",
       {{"prints/print-001-page-02.png", "@OUT@/NEW.PNG"}},
       {"prints"},
       "prints",
       "print-002.pdf"},
      {"the PDF's name a dangling link outside: the job takes the next number",
       {{"prints/print-001.pdf", "@OUT@/NEW.PDF"}},
       {"prints"},
       "prints",
       "print-002.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    // Outside: a sibling of the home whose name begins with the home's.
    const fs::path home = dir.path() / "home", out = dir.path() / "homeward";
    fs::create_directories(home);
    fs::create_directories(out / "folder");
    std::ofstream(out / "CANARY.TXT") << "canary";
    std::ofstream(out / "folder" / "CANARY.TXT") << "canary in a folder";
    for (const auto& f : c.folders) fs::create_directories(home / f);
    for (const auto& [name, target] : c.links) {
      std::string to = target;
      if (to.rfind("@OUT@", 0) == 0) to = out.string() + to.substr(5);
      fs::create_symlink(to, home / name);
    }
    const auto outside = folder_state(out);

    std::vector<std::string> failures;
    std::vector<fs::path> pdfs;
    {
      VirtualPrinter printer(home / "prints", home);
      printer.on_job_failed = [&](const std::string& why) { failures.push_back(why); };
      printer.on_job_done = [&](const fs::path& pdf, int) { pdfs.push_back(pdf); };
      printer.feed(one_dot_sheet);
      printer.feed(one_dot_sheet);
      printer.finish();
    }
    EXPECT_EQ(folder_state(out), outside);
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(home / link.first)) << link.first;
    ASSERT_EQ(pdfs.size(), 1u);
    if (c.printed_to == nullptr) {
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_NE(failures[0].find("leads outside the home folder"), std::string::npos)
          << failures[0];
      EXPECT_TRUE(pdfs[0].empty());
      continue;
    }
    EXPECT_TRUE(failures.empty()) << failures[0];
    const fs::path folder = home / c.printed_to;
    EXPECT_EQ(pdfs[0], home / "prints" / c.pdf);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.pdf)));
    const std::string job = std::string(c.pdf).substr(0, 9);
    for (const char* page : {"-page-01.png", "-page-02.png"}) {
      const fs::path png = folder / (job + page);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(png))) << png;
      EXPECT_EQ(png_read(png).width, 510u) << png;
    }
  }
}

// A print never takes the place of a file already there, whoever made it: a job number any of
// whose names is taken is passed over, and a page whose name is taken while the job prints
// moves the whole job, its PDF and the pages before, on to the next number free for all.
TEST(VirtualPrinter, ATakenNumberMovesTheJobOnAndNothingThereIsReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::vector<std::string> before;  // the person's own files in prints/ at the start
    std::vector<std::string> during;  // and those made after the job's first sheet
    const char* job;                  // the job's files' names begin so
  };
  const Case cases[] = {
      {"nothing there", {}, {}, "print-001"},
      {"a third page of job 1 there", {"print-001-page-03.png"}, {}, "print-002"},
      {"a PDF of job 1 and a second page of job 2",
       {"print-001.pdf", "print-002-page-02.png"},
       {},
       "print-003"},
      {"the second page's name taken while the job prints",
       {},
       {"print-001-page-02.png"},
       "print-002"},
      {"and the next job's PDF's too", {}, {"print-001-page-02.png", "print-002.pdf"}, "print-003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const fs::path prints = dir.path() / "prints";
    fs::create_directories(prints);
    for (const auto& name : c.before) std::ofstream(prints / name) << "mine";
    std::vector<fs::path> pdfs;
    {
      VirtualPrinter printer(prints);
      printer.on_job_failed = [](const std::string& why) { ADD_FAILURE() << why; };
      printer.on_job_done = [&](const fs::path& pdf, int) { pdfs.push_back(pdf); };
      printer.feed(one_dot_sheet);
      for (const auto& name : c.during) std::ofstream(prints / name) << "mine";
      printer.feed(one_dot_sheet);
      printer.feed(one_dot_sheet);
      printer.finish();
    }
    const std::string job = c.job;
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0], prints / (job + ".pdf"));
    std::map<std::string, std::string> expected;
    for (const auto& name : c.before) expected[name] = "mine";
    for (const auto& name : c.during) expected[name] = "mine";
    const auto state = folder_state(prints);
    for (const char* file : {".pdf", "-page-01.png", "-page-02.png", "-page-03.png"}) {
      ASSERT_EQ(state.count(job + file), 1u) << job + file;
      expected[job + file] = state.at(job + file);
      if (std::string(file) != ".pdf") {
        EXPECT_EQ(png_read(prints / (job + file)).width, 510u);
      }
    }
    EXPECT_EQ(state, expected);  // the person's files as they were, and no other file
  }
}

// Two programs printing into one folder at once lose nothing: every job of each comes out
// whole, under a number of its own.
TEST(VirtualPrinter, TwoProgramsPrintingIntoOneFolderLoseNothing) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  const fs::path prints = dir.path() / "prints";
  constexpr int jobs = 100;
  const auto print_jobs = [&] {
    int done = 0;
    {
      VirtualPrinter printer(prints);
      printer.on_job_done = [&](const fs::path& pdf, int pages) {
        if (!pdf.empty() && pages == 2) ++done;
      };
      for (int n = 0; n < jobs; ++n) {
        printer.feed(one_dot_sheet);
        printer.feed(one_dot_sheet);
        printer.finish();
      }
    }
    return done == jobs ? 0 : 1;
  };
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int program = 0; program < 2; ++program) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char go;
      ::close(start[1]);
      if (::read(start[0], &go, 1) != 0) _exit(2);  // both start when the pipe closes
      _exit(print_jobs());
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int pdfs = 0, pages = 0;
  for (const auto& [name, text] : folder_state(prints)) {
    if (name.ends_with(".pdf")) {
      ++pdfs;
      EXPECT_EQ(text.rfind("%PDF", 0), 0u) << name;
    } else {
      ++pages;
      EXPECT_EQ(png_read(prints / name).width, 510u) << name;
    }
  }
  EXPECT_EQ(pdfs, 2 * jobs);
  EXPECT_EQ(pages, 4 * jobs);
}

// The home held from the start: renamed while the program runs, and a link to a folder outside
// put in its place, it still gets the prints, and the folder outside nothing.
TEST(VirtualPrinter, AHomeRenamedWhileRunningStillGetsThePrints) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  const fs::path home = dir.path() / "home", moved = dir.path() / "moved";
  const fs::path out = dir.path() / "outside";
  fs::create_directories(home);
  fs::create_directories(out / "prints");
  std::ofstream(out / "CANARY.TXT") << "canary";
  const auto outside = folder_state(out);
  std::vector<fs::path> pdfs;
  std::vector<std::string> failures;
  {
    VirtualPrinter printer(home / "prints", home);
    printer.on_job_done = [&](const fs::path& pdf, int) { pdfs.push_back(pdf); };
    printer.on_job_failed = [&](const std::string& why) { failures.push_back(why); };
    fs::rename(home, moved);
    fs::create_directory_symlink(out, home);
    printer.feed(one_dot_sheet);
    printer.finish();
  }
  EXPECT_EQ(folder_state(out), outside);
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_TRUE(failures.empty()) << failures[0];
  EXPECT_TRUE(fs::is_regular_file(moved / "prints" / "print-001.pdf"));
  EXPECT_TRUE(fs::is_regular_file(moved / "prints" / "print-001-page-01.png"));
}

// Runs `body` in a child process of its own mount namespace, on a tmpfs of `size` mounted at
// `where` that only the child sees. 77 when no tmpfs can be mounted here.
int on_small_tmpfs(const std::filesystem::path& where, const char* size,
                   const std::function<int()>& body) {
  return test_support::in_child([&] {
           if (unshare(CLONE_NEWNS) != 0) return 77;
           if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
           if (mount("tmpfs", where.c_str(), "tmpfs", 0, size) != 0) return 77;
           return body();
         })
      .status;
}

// A full disk while printing: the job says it failed and why, the page it could not write and
// the job's PDF are removed, and the pages written whole stay whole.
TEST(VirtualPrinter, AFullDiskFailsTheJobAndLeavesNoPartialFile) {
  test_support::TempDir dir;
  const std::filesystem::path disk = dir.path() / "disk";
  std::filesystem::create_directories(disk);
  const std::filesystem::path report = dir.path() / "report.txt";
  const auto bitmap = patterned_bitmap(7);
  const int status = on_small_tmpfs(disk, "size=96k", [&] {
    std::ofstream out(report);
    std::vector<std::string> failures;
    std::vector<std::filesystem::path> pdfs, pngs;
    {
      VirtualPrinter printer(disk / "prints");
      printer.on_job_failed = [&](const std::string& why) { failures.push_back(why); };
      printer.on_job_done = [&](const std::filesystem::path& pdf, int) { pdfs.push_back(pdf); };
      printer.on_page = [&](const PrintedPage&, const std::filesystem::path& png) {
        if (!png.empty()) pngs.push_back(png);
      };
      pc::Machine machine(printing_to(printer));
      pc::MachineScope scope(machine);
      print_job(printer_laser_jet, {bitmap, bitmap, bitmap, bitmap, bitmap, bitmap});
    }
    bool ok = failures.size() == 1 && pdfs.size() == 1 && pdfs[0].empty();
    if (!failures.empty()) {
      out << "failure: " << failures[0] << "\n";
      ok = ok && failures[0].find("No space left on device") != std::string::npos;
    }
    // What is left: whole pages only, each one that was reported, and no PDF.
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(disk / "prints")) {
      ++left;
      const bool whole = e.path().extension() == ".png" && png_read(e.path()).height == 3300;
      out << e.path().filename().string() << (whole ? " whole" : " NOT WHOLE") << "\n";
      ok = ok && whole;
    }
    ok = ok && left == pngs.size() && pngs.size() < 6;
    return ok ? 0 : 1;
  });
  if (status == 77) GTEST_SKIP() << "no tmpfs can be mounted here (that needs root)";
  EXPECT_EQ(status, 0) << file_text(report);
}

// No memory for a sheet: the job fails and says so, and the next job prints.
TEST(VirtualPrinter, NoMemoryForASheetFailsTheJobAndPrintingGoesOn) {
  if (!test_support::address_limits_work()) {
    GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  }
  const auto bitmap = patterned_bitmap(8);
  const auto end = test_support::in_child(
      [&] {
        std::vector<std::string> failures;
        std::vector<int> jobs;
        VirtualPrinter printer;
        printer.on_job_failed = [&](const std::string& why) { failures.push_back(why); };
        printer.on_job_done = [&](const std::filesystem::path&, int n) { jobs.push_back(n); };
        pc::Machine machine(printing_to(printer));
        pc::MachineScope scope(machine);
        // Memory runs out, but for 2 MB: a laser sheet takes 8 MB of dots, a dot-matrix one
        // 400 KB.
        const rlimit r{test_support::address_space_in_use() + (std::size_t{4} << 20),
                       RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &r) != 0) return 2;
        std::vector<std::unique_ptr<char[]>> held;
        held.reserve(1 << 16);
        try {
          for (;;) held.emplace_back(new char[1 << 20]);
        } catch (const std::bad_alloc&) {
        }
        if (held.size() < 2) return 3;
        held.resize(held.size() - 2);
        print_job(printer_laser_jet, {bitmap});
        print_job(printer_epson, {bitmap});
        const bool failed =
            failures.size() == 1 && failures[0].find("not enough memory") != std::string::npos;
        return failed && jobs == std::vector<int>{1} ? 0 : 1;
      },
      0);
  ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
  EXPECT_EQ(end.status, 0);
}

}  // namespace

// ---- The PDF's paper and the turn of its pages ------------------------------------------------

namespace {

TEST(PdfPaper, FromTheLocaleTheFirstSetVariableWins) {
  struct Case {
    const char *lc_all, *lc_paper, *lang;
    host::PdfPaper paper;
  };
  using host::PdfPaper;
  const Case cases[] = {
      {nullptr, nullptr, nullptr, PdfPaper::letter},
      {nullptr, nullptr, "C.UTF-8", PdfPaper::letter},
      {nullptr, nullptr, "POSIX", PdfPaper::letter},
      {nullptr, nullptr, "en_US.UTF-8", PdfPaper::letter},
      {nullptr, nullptr, "fr_CA.UTF-8", PdfPaper::letter},
      {nullptr, nullptr, "de_DE.UTF-8", PdfPaper::a4},
      {nullptr, nullptr, "en_GB", PdfPaper::a4},
      {nullptr, nullptr, "de_DE@euro", PdfPaper::a4},
      {nullptr, "en_GB.UTF-8", "en_US.UTF-8", PdfPaper::a4},
      {"", "en_US.UTF-8", "de_DE.UTF-8", PdfPaper::letter},
      {"de_AT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", PdfPaper::a4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::pdf_paper_for_locale(c.lc_all, c.lc_paper, c.lang), c.paper)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_paper ? c.lc_paper : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  EXPECT_EQ(host::pdf_paper_named("a4"), PdfPaper::a4);
  EXPECT_EQ(host::pdf_paper_named("A5"), std::nullopt);
}

TEST(PdfPaper, ASheetReadsSidewaysWhenItsPrintIsTallerThanWide) {
  host::PrintedPage sheet;
  sheet.paper = host::dot_matrix_paper;  // 60 dots an inch across, 72 down
  sheet.dots.assign(static_cast<std::size_t>(sheet.paper.width) * sheet.paper.height, 0);
  EXPECT_FALSE(host::sheet_reads_sideways(sheet));  // blank
  auto ink = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        sheet.dots[static_cast<std::size_t>(y) * sheet.paper.width + x] = 1;
  };
  ink(10, 10, 69, 50);  // an inch across, 41/72 inch down
  EXPECT_FALSE(host::sheet_reads_sideways(sheet));
  ink(10, 100, 10, 100 + 72);  // now over two inches down
  EXPECT_TRUE(host::sheet_reads_sideways(sheet));
}

TEST(UprightSheet, ASidewaysSheetIsTurnedBackAtSquareDots) {
  // 60 x 72 dots an inch: a sheet 6 dots across (0.1 inch) and 24 down (a third of an inch).
  host::PrintedPage sheet;
  sheet.paper = {6, 24, 60, 72};
  sheet.dots.assign(6 * 24, 0);
  auto set = [&](int x, int y) { sheet.dots[static_cast<std::size_t>(y) * 6 + x] = 1; };
  for (int y = 0; y < 24; ++y) set(5, y);  // a line down the right edge: reads sideways
  set(0, 0);                               // and a dot at the top left

  const host::UprightSheet up = host::upright_sheet(sheet);
  EXPECT_TRUE(up.turned);
  EXPECT_EQ(up.dpi, 72);
  // 24 dots down become 24 across; 6 dots at 60 an inch become 7 (7.2) at 72.
  ASSERT_EQ(up.width, 24);
  ASSERT_EQ(up.height, 7);
  auto at = [&](int x, int y) { return up.dots[static_cast<std::size_t>(y) * up.width + x]; };
  for (int x = 0; x < 24; ++x) EXPECT_EQ(at(x, 0), 1) << x;  // the right edge is the top
  EXPECT_EQ(at(0, 6), 1);                                    // the top left is the bottom left
  EXPECT_EQ(at(23, 6), 0);
  EXPECT_EQ(at(5, 3), 0);

  // A sheet that reads upright keeps its way up, its dots made square all the same.
  std::fill(sheet.dots.begin(), sheet.dots.end(), 0);
  set(0, 0);
  set(5, 0);
  const host::UprightSheet same = host::upright_sheet(sheet);
  EXPECT_FALSE(same.turned);
  EXPECT_EQ(same.width, 7);
  EXPECT_EQ(same.height, 24);
}

}  // namespace
