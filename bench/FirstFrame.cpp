// Start-up to the first frame, seen from outside the program as a person sees it:
//   first_frame window X Y W H -- COMMAND...   runs COMMAND, and polls the screen's rectangle
//                                               (X, Y, W, H) until a dark pixel (text) is there
//   first_frame terminal TEXT -- COMMAND...    runs COMMAND on a new pseudo-terminal and reads
//                                               what it writes until TEXT has come
// Prints the milliseconds from the start of COMMAND to that moment, then ends COMMAND.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Gives fractional milliseconds; the steady clock keeps changes of the system's time out of the
// measure.
double Since(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Returns the child's pid to the parent. `terminal` is the master side of a pseudo-terminal, or -1
// to run the command with input and output on /dev/null and standard error left as it was.
pid_t Start(char** command, int terminal) {
  const pid_t child = fork();
  if (child == 0) {
    if (terminal >= 0) {
      // A terminal can become the controlling one only for a session leader that has none yet, so
      // the new session must come before TIOCSCTTY.
      setsid();
      const int slave = open(ptsname(terminal), O_RDWR);
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(terminal);
    } else {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
    }
    execvp(command[0], command);
    // Reached only when execvp fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  return child;
}

bool DarkPixelIn(xcb_connection_t* connection, xcb_window_t root, int x, int y, int w, int h) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(h), ~0u),
      nullptr);
  // A failed request counts as not dark, so the caller simply polls again.
  if (image == nullptr)
    return false;
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
  const int count = xcb_get_image_data_length(image) / 4;
  bool dark = false;
  for (int i = 0; i < count && !dark; ++i) {
    const std::uint32_t p = pixels[i];
    // The three channels must sum to less than 150: 0x202020 gives 96 and counts, 0x404040 gives
    // 192 and does not. Exact black is left out, so a wholly black rectangle never matches.
    dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 150 && (p & 0xFFFFFF) != 0;
  }
  std::free(image);
  return dark;
}

}  // namespace

int main(int argc, char** argv) {
  // Ends as the index of "--", or argc without one: 6 for `window X Y W H --`, 3 for `terminal
  // TEXT --`.
  int dashes = 1;
  while (dashes < argc && std::strcmp(argv[dashes], "--") != 0) ++dashes;
  if (argc < 3 || dashes + 1 >= argc) {
    std::fprintf(stderr, "usage: first_frame window X Y W H | terminal TEXT -- COMMAND...\n");
    return 2;
  }
  char** command = argv + dashes + 1;
  const std::string_view mode = argv[1];
  double ms = -1;
  pid_t child = -1;
  if (mode == "window" && dashes == 6) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    // Taken after connecting to the display but before the fork, so process creation counts and
    // the connection does not.
    const TClock::time_point start = TClock::now();
    child = Start(command, -1);
    while (Since(start) < 20000) {
      if (DarkPixelIn(connection, root, x, y, w, h)) {
        ms = Since(start);
        break;
      }
      usleep(200);
    }
    xcb_disconnect(connection);
  } else if (mode == "terminal" && dashes == 3) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // Both calls must precede Start, whose child opens the slave side.
    grantpt(master);
    unlockpt(master);
    const std::string text = argv[2];
    const TClock::time_point start = TClock::now();
    child = Start(command, master);
    std::string seen;
    // Searches everything read so far, so a text split between two reads is still found.
    while (Since(start) < 20000 && seen.find(text) == std::string::npos) {
      pollfd ready{master, POLLIN, 0};
      // The 100 ms limit lets the loop check its deadline while the command is silent.
      if (poll(&ready, 1, 100) <= 0)
        continue;
      char bytes[4096];
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0)
        break;
      seen.append(bytes, static_cast<std::size_t>(got));
    }
    if (seen.find(text) != std::string::npos)
      ms = Since(start);
  } else {
    std::fprintf(stderr, "first_frame: unknown mode or arguments\n");
    return 2;
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (ms < 0) {
    std::fprintf(stderr, "first_frame: no first frame within 20 s\n");
    return 1;
  }
  std::printf("%.2f\n", ms);
  return 0;
}
