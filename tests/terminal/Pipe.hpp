#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

// A pipe whose read end never blocks, standing in for a terminal's input or output.
struct TPipe {
  int ReadEnd = -1;
  int WriteEnd = -1;

  TPipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      ReadEnd = fds[0];
      WriteEnd = fds[1];
      fcntl(ReadEnd, F_SETFL, O_NONBLOCK);
    }
  }
  ~TPipe() {
    CloseWrite();
    CloseRead();
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  void Write(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t n = write(WriteEnd, bytes.data(), bytes.size());
  }
  void CloseWrite() {
    if (WriteEnd >= 0)
      close(WriteEnd);
    WriteEnd = -1;
  }
  void CloseRead() {
    if (ReadEnd >= 0)
      close(ReadEnd);
    ReadEnd = -1;
  }
  // Everything written so far and not read yet.
  std::string Drain() const {
    std::string all;
    char chunk[4096];
    for (ssize_t n; (n = read(ReadEnd, chunk, sizeof chunk)) > 0;) {
      all.append(chunk, static_cast<std::size_t>(n));
    }
    return all;
  }
};
