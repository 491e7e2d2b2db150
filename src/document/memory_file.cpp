#include "document/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Files stay within what the format's longs can address.
constexpr int64_t largest_offset = 0xFFFFFFFF;
}  // namespace

std::size_t MemoryFile::read(void* buffer, std::size_t count) {
  if (position_ >= bytes_.size()) return 0;
  const std::size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t MemoryFile::write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count, 0);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

bool MemoryFile::seek(int64_t offset, int whence) {
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<int64_t>(position_);
  } else if (whence == SEEK_END) {
    base = static_cast<int64_t>(bytes_.size());
  } else if (whence != SEEK_SET) {
    return false;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > largest_offset) return false;
  position_ = static_cast<std::size_t>(target);
  return true;
}
