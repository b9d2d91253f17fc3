// `designer`: creates, edits, shows and previews form files, and loads and inspects design
// packages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ClassSource.hpp"
#include "Command.hpp"
#include "CommandLine.hpp"
#include "CommandTable.hpp"
#include "FakeClock.hpp"
#include "Help.hpp"
#include "vcl/SysUtils.hpp"

namespace {

using Designer::TCommand;

constexpr int ExitUsage = 1;
constexpr int ExitBadInput = 2;

// A message may quote a form or a file: it is shown, never written raw.
void Complain(std::string_view message) {
  std::fprintf(stderr, "designer: %s\n", SysUtils::ShownMessage(message).c_str());
}

// Whatever a command leaves loaded is closed when it returns, also when it fails.
struct TPackagesClosed {
  ~TPackagesClosed() { Designer::UnloadPackages(); }
};

// What a command wrote to standard output reaches it, or the command failed: output that
// cannot be written (a full disk, /dev/full, a closed pipe's other end gone) is an error, as the
// system's own tools take it, said in one line, never a silent success.
int WithOutputWritten(int status) {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout) && !std::cout.fail())
    return status;
  std::string message = "cannot write the output";
  if (error != 0)
    message += std::string(": ") + std::strerror(error);
  Complain(message);
  return status == 0 ? ExitBadInput : status;
}

int RunDesigner(const std::vector<std::string>& args) {
  if (args.empty()) {
    Designer::PrintUsage(stderr, Designer::AllCommands());
    return ExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    Designer::PrintHelp(stdout, Designer::AllCommands());
    return 0;
  }
  if (args[0] == "--version") {
    Designer::PrintVersion(stdout);
    return 0;
  }
  const TCommand* command = Designer::FindCommand(args[0]);
  if (command == nullptr) {
    Complain(Designer::UnknownCommand(args[0]));
    return ExitUsage;
  }
  const Designer::TArguments rest = Designer::TArguments(args).subspan(1);
  // Asking for help does nothing else: `new --help` makes no form.
  if (Designer::AsksForHelp(rest)) {
    Designer::PrintCommandHelp(stdout, *command);
    return 0;
  }
  const TPackagesClosed packagesClosed;
  try {
    const Designer::TCommandLine line = Designer::ParseCommandLine(*command, rest);
    for (const std::string& package : line.Values(Designer::PackageOption.Name))
      Designer::UsePackage(package);
    Designer::InstallClockFromEnvironment();
    return command->Run(line);
  } catch (const Designer::TUsageError& error) {
    Complain(error.what());
    std::fprintf(stderr, "usage: %s\n(designer help %.*s says more)\n",
                 Designer::UsageLine(*command).c_str(), static_cast<int>(command->Name.size()),
                 command->Name.data());
    return ExitUsage;
  } catch (const std::exception& error) {
    Complain(error.what());
    return ExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Large blocks (a large form's text, lists and index of names) are mapped of their own and
  // given back whole when freed. Left to itself the C library raises that bar to the largest
  // block given back so far, and a large block freed on the heap then walks every small block
  // freed before it: a twentieth of the show of a form of 400,000 labels, as it is freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return WithOutputWritten(RunDesigner(args));
}
