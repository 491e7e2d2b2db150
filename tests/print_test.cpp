#include <gtest/gtest.h>

#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "print/printer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = out + b;
  return out;
}

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() : machine_(pc::MachineConfig{}), scope_(machine_) {}
  ~PrintTest() override { printer_port_set(nullptr); }

  Bytes take() {
    Bytes out = machine_.printer_output();
    machine_.printer_output().clear();
    return out;
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
  std::vector<uint8_t> blank_ = std::vector<uint8_t>(page_bitmap_size, 0xFF);
};

const Bytes epson_start = {0x1B, 0x41, 0x08};
const Bytes activated_start = {0x1B, 0x41, 0x08, 0x1B, 0x32};
const Bytes crlf = {0x0D, 0x0A};
const Bytes ff = {0x0C};
const Bytes laser_start = {0x1B, 0x2A, 0x74, 0x37, 0x35, 0x52, 0x1B, 0x2A, 0x70,
                           0x32, 0x37, 0x30, 0x59, 0x1B, 0x2A, 0x70, 0x34, 0x38,
                           0x30, 0x58, 0x1B, 0x2A, 0x72, 0x31, 0x41};
const Bytes laser_end = {0x1B, 0x2A, 0x72, 0x42, 0x0C, 0x1B, 0x45};
const Bytes laser_prefix = {0x1B, 0x2A, 0x62, 0x35, 0x30, 0x57};

TEST(PrinterKind, MapsEveryChoiceToItsDumpAndFamily) {
  const int16_t families[18] = {6, 9, 6, 3, 6, 9, 6, 6, 8, 9, 9, 6, 6, 6, 6, 6, 16, 17};
  for (int16_t choice = 0; choice < 18; ++choice) {
    PrinterKind kind = printer_kind(choice);
    EXPECT_EQ(kind.family, families[choice]) << choice;
    EXPECT_EQ(kind.dump, choice == 8 ? PrinterDump::laser : PrinterDump::dot_matrix) << choice;
  }
  for (int16_t other : {int16_t{18}, int16_t{-1}, int16_t{300}}) {
    EXPECT_EQ(printer_kind(other).dump, PrinterDump::dot_matrix);
    EXPECT_EQ(printer_kind(other).family, other);
  }
}

TEST_F(PrintTest, BlankPageOnDotMatrixSendsOnlyStartLineEndsAndEnd) {
  EXPECT_EQ(page_print(printer_epson, blank_.data()), 0);
  EXPECT_EQ(take(), epson_start + repeat(crlf, 80) + ff);
}

// The page start and line end of each dot-matrix family.
struct FamilyCase {
  int16_t choice;
  Bytes start;
  Bytes line_end;
};

TEST_F(PrintTest, PageStartAndLineEndFollowTheFamily) {
  const FamilyCase cases[] = {
      {printer_epson, epson_start, crlf},    // Epson: spacing without ESC 2
      {0, epson_start, crlf},                // Antex
      {printer_ibm, activated_start, crlf},  // IBM
      {printer_toshiba, activated_start, crlf},
      {printer_citizen, activated_start, crlf},
      {1, activated_start, crlf},                // Brother
      {printer_tandy, activated_start, {0x0D}},  // Tandy: carriage return only
      {18, activated_start, crlf},               // beyond the table: like family 9
      {-3, activated_start, crlf},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_print(c.choice, blank_.data()), 0);
    EXPECT_EQ(take(), c.start + repeat(c.line_end, 80) + ff) << c.choice;
  }
}

TEST_F(PrintTest, InkInTheLastRowOfColumnZeroSendsOneShortLine) {
  blank_[199 * page_bitmap_row_bytes + 0] = 0x7F;  // the leftmost pixel inked
  EXPECT_EQ(page_print(printer_ibm, blank_.data()), 0);
  Bytes line0 = {0x1B, 0x4B, 0x02, 0x00, 0x80, 0x80, 0x0D, 0x0A};
  EXPECT_EQ(take(), activated_start + line0 + repeat(crlf, 79) + ff);
}

TEST_F(PrintTest, DotMatrixLineRunsFromRow199UpToTheFirstInkedRow) {
  // Column 3: ink in row 10 (pixel 7) and row 199 (pixel 0); byte 80 is never printed.
  blank_[10 * page_bitmap_row_bytes + 3] = 0xFE;
  blank_[199 * page_bitmap_row_bytes + 3] = 0x7F;
  blank_[5 * page_bitmap_row_bytes + 80] = 0x00;
  EXPECT_EQ(page_print(printer_epson, blank_.data()), 0);
  Bytes out = take();
  int count = (200 - 10) * 2;  // 380
  Bytes line3 = {0x1B, 0x4B, static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
  line3 = line3 + Bytes{0x80, 0x80} + Bytes(2 * 188, 0x00) + Bytes{0x01, 0x01} + crlf;
  EXPECT_EQ(out, epson_start + repeat(crlf, 3) + line3 + repeat(crlf, 76) + ff);
}

TEST_F(PrintTest, LaserSendsAll640RowsOf50Bytes) {
  EXPECT_EQ(page_print(printer_laser_jet, blank_.data()), 0);
  EXPECT_EQ(take(), laser_start + repeat(laser_prefix + Bytes(50, 0x00), 640) + laser_end);
}

TEST_F(PrintTest, LaserRowsRunFromRow199AtTheLeftEachRowTwoDots) {
  blank_[199 * page_bitmap_row_bytes + 0] = 0x7F;  // pixel column 0, row 199
  blank_[196 * page_bitmap_row_bytes + 0] = 0x7F;  // pixel column 0, row 196
  blank_[0 * page_bitmap_row_bytes + 79] = 0xFE;   // pixel column 639, row 0
  blank_[2 * page_bitmap_row_bytes + 10] = 0xDF;   // pixel column 82, row 2
  EXPECT_EQ(page_print(printer_laser_jet, blank_.data()), 0);
  Bytes out = take();
  ASSERT_EQ(out.size(), laser_start.size() + 640 * 56 + laser_end.size());
  auto row = [&](int pixel_column) {
    std::size_t at = laser_start.size() + pixel_column * 56;
    EXPECT_EQ(Bytes(out.begin() + at, out.begin() + at + 6), laser_prefix);
    return Bytes(out.begin() + at + 6, out.begin() + at + 56);
  };
  Bytes first(50, 0x00);
  first[0] = 0xC3;  // rows 199 and 196 of byte group 49
  EXPECT_EQ(row(0), first);
  Bytes last(50, 0x00);
  last[49] = 0x03;  // row 0 at the right end
  EXPECT_EQ(row(639), last);
  Bytes mid(50, 0x00);
  mid[49] = 0x30;  // row 2
  EXPECT_EQ(row(82), mid);
  EXPECT_EQ(row(1), Bytes(50, 0x00));
}

struct JobCase {
  int16_t choice;
  Bytes start;
  Bytes end;
};

TEST_F(PrintTest, JobStartAndEndByChoice) {
  const JobCase cases[] = {
      {printer_citizen, {0x1B, 0x7E, 0x35, 0x01}, {0x1B, 0x7E, 0x35, 0x00}},
      {printer_laser_jet, {0x1B, 0x45}, {0x1B, 0x45}},
      {printer_tandy, {0x1B, 0x21}, {0x1B, 0x21, 0x0C}},
      {printer_toshiba, {0x1B, 0x5F, 0x01}, {0x1B, 0x5F, 0x00}},
      {printer_epson, {}, {0x0C}},
      {printer_ibm, {}, {0x0C}},
      {18, {}, {0x0C}},
      {-1, {}, {0x0C}},
  };
  for (const auto& c : cases) {
    print_job_start(c.choice);
    EXPECT_EQ(take(), c.start) << c.choice;
    print_job_end(c.choice);
    EXPECT_EQ(take(), c.end) << c.choice;
  }
}

TEST_F(PrintTest, EscapeStopsAfterTheCurrentLineAndStillEjects) {
  machine_.type_key(27, 0x01);
  EXPECT_EQ(page_print(printer_epson, blank_.data()), 1);
  EXPECT_EQ(take(), epson_start + crlf + ff);

  machine_.type_key(27, 0x01);
  EXPECT_EQ(page_print(printer_laser_jet, blank_.data()), 1);
  EXPECT_EQ(take(), laser_start + repeat(laser_prefix + Bytes(50, 0x00), 8) + laser_end);
}

TEST_F(PrintTest, OtherKeysAreReadAndIgnored) {
  machine_.type_key('a', 0x1E);
  machine_.type_extended(59);  // F1: 0, then its scan code
  EXPECT_EQ(page_print(printer_tandy, blank_.data()), 0);
  EXPECT_EQ(take(), activated_start + repeat({0x0D}, 80) + ff);
  EXPECT_TRUE(machine_.keyboard_empty());
}

// A printer port that fails a given number of times before it takes each byte.
int failures_left = 0;
int calls = 0;
uint8_t failing_port(uint8_t byte) {
  ++calls;
  if (failures_left > 0) {
    --failures_left;
    return 0x29 & (calls % 2 == 0 ? 0x08 : 0x21);  // I/O error, or time-out with no paper
  }
  return pc::printer_print(byte);
}

TEST_F(PrintTest, PrinterByteTriesSixteenTimesThenDrops) {
  printer_port_set(failing_port);
  struct {
    int failures;
    int expected_calls;
    Bytes sent;
  } cases[] = {{0, 1, {0x41}}, {3, 4, {0x41}}, {15, 16, {0x41}}, {16, 16, {}}, {40, 16, {}}};
  for (const auto& c : cases) {
    failures_left = c.failures;
    calls = 0;
    printer_byte(0x1241);  // only the low byte is sent
    EXPECT_EQ(calls, c.expected_calls) << c.failures;
    EXPECT_EQ(take(), c.sent) << c.failures;
  }
}

TEST_F(PrintTest, SendStopsAtTheTerminatorAndSendsZeroBytes) {
  const uint8_t sequence[] = {0x1B, 0x00, 0x7E, sequence_end, 0x41};
  printer_send(sequence);
  EXPECT_EQ(take(), (Bytes{0x1B, 0x00, 0x7E}));
  printer_send(printer_sequence::nothing);
  EXPECT_TRUE(take().empty());
}

}  // namespace
