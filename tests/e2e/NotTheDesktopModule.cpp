// A shared library of this build that is not the module of the desktop's windows: it has no
// entry to open them with, and nothing runs when it is loaded.
extern "C" int HorolanNotTheDesktopModule() {
  return 0;
}
