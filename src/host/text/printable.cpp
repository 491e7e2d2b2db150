#include "host/text/printable.h"

#include <iostream>
#include <streambuf>

namespace host {
namespace {

// Cleans UTF-8 text that arrives piece by piece: a character split between two pieces is held
// until its end comes.
class Cleaner {
 public:
  explicit Cleaner(bool keep_line_ends) : keep_line_ends_(keep_line_ends) {}

  void put(unsigned char c, std::string& out) {
    if (need_ > 0) {
      if ((c & 0xC0) == 0x80) {
        code_ = code_ << 6 | (c & 0x3F);
        held_.push_back(static_cast<char>(c));
        if (--need_ == 0) finish(out);
        return;
      }
      out += '?';  // a sequence cut short
      need_ = 0;
      held_.clear();
    }
    if (c < 0x80) {
      const bool control = c < 0x20 || c == 0x7F;
      out += control && !(keep_line_ends_ && c == '\n') ? '?' : static_cast<char>(c);
    } else if (c >= 0xC2 && c <= 0xF4) {
      need_ = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      code_ = c & (0x3F >> need_);
      held_.assign(1, static_cast<char>(c));
    } else {
      out += '?';  // a byte that begins no character
    }
  }
  // The end of the text: what is held is no whole character.
  void end(std::string& out) {
    if (need_ > 0) out += '?';
    need_ = 0;
    held_.clear();
  }

 private:
  void finish(std::string& out) {
    const std::size_t length = held_.size();
    const bool overlong = (length == 3 && code_ < 0x800) || (length == 4 && code_ < 0x10000);
    const bool bad = overlong || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF) ||
                     (code_ >= 0x80 && code_ < 0xA0);  // C1 controls
    out += bad ? std::string("?") : held_;
    held_.clear();
  }

  bool keep_line_ends_;
  int need_ = 0;  // continuation bytes still to come
  char32_t code_ = 0;
  std::string held_;
};

// A stream buffer that cleans what goes through it on its way to the stream's own.
class PrintableBuffer final : public std::streambuf {
 public:
  explicit PrintableBuffer(std::streambuf* to) : to_(to) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::string out;
    for (std::streamsize i = 0; i < n; ++i) cleaner_.put(static_cast<unsigned char>(s[i]), out);
    const auto size = static_cast<std::streamsize>(out.size());
    return to_->sputn(out.data(), size) == size ? n : 0;
  }
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  Cleaner cleaner_{true};
};

}  // namespace

std::string printable(std::string_view text) {
  Cleaner cleaner(false);
  std::string out;
  for (char c : text) cleaner.put(static_cast<unsigned char>(c), out);
  cleaner.end(out);
  return out;
}

void make_standard_error_printable() {
  // Never destroyed: std::cerr may be written to until the very end of the run.
  static PrintableBuffer* const buffer = [] {
    auto* b = new PrintableBuffer(std::cerr.rdbuf());
    std::cerr.rdbuf(b);
    return b;
  }();
  (void)buffer;
}

}  // namespace host
