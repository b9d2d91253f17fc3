#pragma once

#include <string_view>
#include <utility>

// The few things every part of the platform that talks to files and terminals does alike.
namespace Platform {

// An open file descriptor, closed when this goes; -1 for none.
class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) noexcept : FFd(fd) {}
  TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      FFd = std::exchange(other.FFd, -1);
    }
    return *this;
  }
  ~TFileDescriptor() { Close(); }

  int Get() const noexcept { return FFd; }
  bool Valid() const noexcept { return FFd >= 0; }
  // False, with errno, when the system reports a failure of the close (a delayed write error).
  bool Close() noexcept;

 private:
  int FFd = -1;
};

// Writes all of `bytes`, going on after interruptions and short writes; false, with errno set,
// when the descriptor takes no more.
bool WriteAll(int fd, std::string_view bytes) noexcept;

}  // namespace Platform
