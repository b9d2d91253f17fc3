// Switches the keyboard to another of its layouts, as a desktop's layout switcher does (it locks
// the XKB group, which the server announces to the programs that follow its state), then
// presses and lets go each key given by its keycode, as a person would.
//   usage: x11_type_in_layout INDEX KEYCODE...   (INDEX 0 for setxkbmap's first layout)
// xdotool cannot serve here: it sets the group of its own choice around each key it sends.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
// xcb's XKB header names a field `explicit`, a word of C++: renamed while it is read.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x11_type_in_layout INDEX KEYCODE...\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0)
    return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::free(
      xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
  xcb_generic_error_t* error = xcb_request_check(
      connection,
      xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                       static_cast<std::uint8_t>(std::stoi(argv[1])), 0, 0, 0));
  const bool locked = error == nullptr;
  std::free(error);
  for (int i = 2; locked && i < argc; ++i) {
    const auto key = static_cast<std::uint8_t>(std::stoi(argv[i]));
    xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
  }
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
  return locked ? 0 : 1;
}
