#include "host/printer/virtual_printer.h"

#include <cstdio>
#include <set>
#include <string>

#include "host/printer/print_files.h"

namespace host {

namespace {

std::string job_name(int job) {
  char name[32];
  std::snprintf(name, sizeof name, "print-%03d", job);
  return name;
}

std::string page_name(int job, int page) {
  char name[48];
  std::snprintf(name, sizeof name, "print-%03d-page-%02d.png", job, page);
  return name;
}

// The job number of a name of a job's files ("print-007.pdf", "print-007-page-02.png"), or 0.
int job_of(const std::string& name) {
  int job = 0, used = 0;
  if (std::sscanf(name.c_str(), "print-%d%n", &job, &used) != 1 || job <= 0) return 0;
  const char next = name.c_str()[used];
  return next == '.' || next == '-' ? job : 0;
}

// Job numbers are tried this far at most, should every one be taken.
constexpr int last_job = 99999;

}  // namespace

struct VirtualPrinter::State {
  VirtualPrinter& owner;
  std::filesystem::path out_dir;
  OutputFolder home;  // the folder out_dir must not lead out of, held from the start; or none
  std::string home_failure;  // why it could not be held
  PrinterSheets sheets;

  // The job.
  int job = 0;  // 0: no job open
  int job_pages = 0;
  OutputFolder folder;
  PdfJob pdf;
  std::string pdf_name;
  // Why the job's files did not come out whole (the first reason), empty while all is well.
  // Once the job failed (here or in the printer), it writes no more files and its PDF is
  // removed.
  std::string failure;

  State(VirtualPrinter& o, std::filesystem::path dir, const std::filesystem::path& inside)
      : owner(o), out_dir(std::move(dir)) {
    if (!inside.empty()) home.hold(inside, home_failure);
    sheets.on_job_start = [this] { job_open(); };
    sheets.on_sheet = [this](const PrintedPage& page) { eject(page); };
    sheets.on_job_end = [this](const JobEnd& end) { job_end(end); };
  }

  bool failed() const { return !failure.empty() || !sheets.failure().empty(); }
  void eject(const PrintedPage& page);
  std::filesystem::path sheet_write(const PrintedPage& page);
  void job_open();
  std::set<int> jobs_taken() const;
  bool claim_job(int from);
  bool move_job();
  void job_end(const JobEnd& end);
  void fail(const std::string& why);
};

void VirtualPrinter::State::eject(const PrintedPage& page) {
  ++job_pages;
  const std::filesystem::path png = failed() ? std::filesystem::path() : sheet_write(page);
  if (owner.on_page) owner.on_page(page, png);
}

// The sheet as its PNG and as the next page of the job's PDF; the PNG written, or empty.
std::filesystem::path VirtualPrinter::State::sheet_write(const PrintedPage& page) {
  std::filesystem::path png;
  std::string why;
  if (folder.is_open()) {
    // A page's name taken meanwhile moves the whole job on to a number that is free.
    std::string name = page_name(job, job_pages);
    bool taken = false;
    FILE* file = folder.create(name, why, taken);
    while (file == nullptr && taken && move_job()) {
      name = page_name(job, job_pages);
      file = folder.create(name, why, taken);
    }
    if (file != nullptr && sheet_png_write(file, page, why)) {
      png = folder.path(name);
    } else if (file != nullptr) {
      folder.remove(name);  // never a partial page
      fail("cannot write " + folder.path(name).string() + ": " + why);
    } else {
      fail(why);
    }
  }
  if (pdf.is_open() && !failed() && !pdf.add(page, owner.pdf_paper, why)) {
    fail("cannot write " + folder.path(pdf_name).string() + ": " + why);
  }
  return png;
}

void VirtualPrinter::State::job_open() {
  job = 1;
  job_pages = 0;
  if (out_dir.empty() || failed()) return;
  std::string why = home_failure;
  if (!why.empty() || !folder.open(out_dir, home.is_open() ? &home : nullptr, why)) {
    fail(why);
    return;
  }
  claim_job(1);
}

// The job numbers that any entry of the folder uses, a link or a person's own file included.
std::set<int> VirtualPrinter::State::jobs_taken() const {
  std::set<int> taken;
  for (const std::string& name : folder.names()) {
    if (const int n = job_of(name)) taken.insert(n);
  }
  return taken;
}

// Makes the job's PDF under the first number from `from` on that is free: the PDF, made new,
// holds the number against another program printing into the same folder.
bool VirtualPrinter::State::claim_job(int from) {
  const std::set<int> taken = jobs_taken();
  std::string why;
  for (int n = from; n <= last_job; ++n) {
    if (taken.count(n) != 0) continue;
    bool in_use = false;
    FILE* file = folder.create(job_name(n) + ".pdf", why, in_use);
    if (file == nullptr && in_use) continue;
    if (file == nullptr) break;
    job = n;
    pdf_name = job_name(n) + ".pdf";
    if (!pdf.start(file, why)) fail("cannot write " + folder.path(pdf_name).string() + ": " + why);
    return true;
  }
  fail(why.empty() ? out_dir.string() + " holds no room for another print job" : why);
  return false;
}

// Gives the open job, its PDF and the pages written so far, the next number that is free for
// all of them. False (the job failed) when that cannot be done.
bool VirtualPrinter::State::move_job() {
  if (pdf_name.empty()) return false;
  std::string why;
  for (int n = job + 1; n <= last_job; ++n) {
    if (jobs_taken().count(n) != 0) continue;
    bool taken = false;
    if (!folder.move(pdf_name, job_name(n) + ".pdf", why, taken)) {
      if (taken) continue;
      break;
    }
    pdf_name = job_name(n) + ".pdf";
    for (int page = 1; page < job_pages; ++page) {
      if (!folder.move(page_name(job, page), page_name(n, page), why, taken)) {
        job = n;
        fail(why);
        return false;
      }
    }
    job = n;
    return true;
  }
  fail(why.empty() ? out_dir.string() + " holds no room for another print job" : why);
  return false;
}

void VirtualPrinter::State::job_end(const JobEnd& end) {
  if (failure.empty()) failure = end.failure;
  std::filesystem::path done;
  if (pdf.is_open()) {
    std::string why;
    if (failure.empty() && pdf.finish(why)) {
      done = folder.path(pdf_name);
    } else if (failure.empty()) {
      fail("cannot write " + folder.path(pdf_name).string() + ": " + why);
    }
  }
  if (done.empty() && !pdf_name.empty()) {
    pdf.abandon();
    folder.remove(pdf_name);  // a PDF without all its pages, or cut short
  }
  pdf_name.clear();
  folder.close();
  const bool had_job = end.had_job;
  const int pages = job_pages;
  job = 0;
  job_pages = 0;
  std::string why = std::move(failure);
  failure.clear();
  if (!why.empty() && owner.on_job_failed) owner.on_job_failed(why);
  if (had_job && owner.on_job_done) owner.on_job_done(done, pages);
}

void VirtualPrinter::State::fail(const std::string& why) {
  if (!failed()) failure = why;
}

VirtualPrinter::VirtualPrinter(std::filesystem::path out_dir, const std::filesystem::path& inside)
    : s_(std::make_unique<State>(*this, std::move(out_dir), inside)) {}

VirtualPrinter::~VirtualPrinter() { finish(); }

void VirtualPrinter::feed(uint8_t byte) { s_->sheets.feed(byte); }

void VirtualPrinter::feed(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) feed(b);
}

void VirtualPrinter::finish() { s_->sheets.finish(); }

std::function<void(uint8_t)> VirtualPrinter::sink() {
  return [this](uint8_t b) { feed(b); };
}

}  // namespace host
