// Memory that ends right before a page the process may not touch, so that a
// routine reading or writing one byte too far faults at once.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

class GuardedMemory {
 public:
  // `size` usable bytes end exactly where the guard page begins.
  explicit GuardedMemory(size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    usable_ = (size + page - 1) / page * page;
    mapping_ = static_cast<char *>(
        mmap(nullptr, usable_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mapping_ == MAP_FAILED)
      throw std::runtime_error("mmap failed");
    if (mprotect(mapping_ + usable_, page, PROT_NONE) != 0)
      throw std::runtime_error("mprotect failed");
    mapping_size_ = usable_ + page;
  }
  ~GuardedMemory() { munmap(mapping_, mapping_size_); }
  GuardedMemory(const GuardedMemory &) = delete;
  GuardedMemory &operator=(const GuardedMemory &) = delete;

  // The first byte of the guard page.
  char *end() const { return mapping_ + usable_; }

  // Places `text` and its terminator so that the terminator is the last
  // byte before the guard page.
  char *place_at_end(std::string_view text) const {
    char *start = end() - text.size() - 1;
    std::memcpy(start, text.data(), text.size());
    start[text.size()] = '\0';
    return start;
  }

  // Places `bytes` as they are, with no terminator added, so that their last
  // byte is the last one before the guard page.
  char *place_bytes_at_end(std::string_view bytes) const {
    char *start = end() - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    return start;
  }

 private:
  char *mapping_ = nullptr;
  size_t usable_ = 0;
  size_t mapping_size_ = 0;
};
