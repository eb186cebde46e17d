#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmorax {

// A file descriptor closed with its owner (which also releases a lock taken on it); -1 holds
// none. Writers that must know whether the close failed ask Close.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset(other.Release());
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the one held, holding none after: 0, or the error the close gave (EBADF for none).
  // A file system may report a failed write only here.
  int Close() {
    const int fd = Release();
    return fd < 0 ? EBADF : close(fd) == 0 ? 0 : errno;
  }
  // Closes the one held and holds fd instead.
  void Reset(int fd = -1) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace velmorax
