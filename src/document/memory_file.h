#pragma once
#include <cstdint>
#include <vector>

#include "pc/dos.h"

// A file held in memory, for tools and tests that read or write documents outside a machine's
// drives. Seeking past the end and writing there fills the gap with zeros, as DOS files do.
class MemoryFile : public pc::File {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  bool seek(int64_t offset, int whence) override;
  int64_t tell() override { return static_cast<int64_t>(position_); }
  int64_t length() override { return static_cast<int64_t>(bytes_.size()); }
  bool flush() override { return true; }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t position_ = 0;
};
