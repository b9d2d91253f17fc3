// An owner of the CLIPBOARD selection that behaves as other programs may, for reading it:
//   x11_clipboard_owner silent        owns it and never answers a request
//   x11_clipboard_owner string HEX    lists only STRING among its forms and answers only that
//   x11_clipboard_owner incr N        sends N letters 'z' as UTF8_STRING in INCR's pieces
//   x11_clipboard_owner refuse        answers every request with no property
// It prints "owned" once it holds the selection, then serves until SIGTERM.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Interns the name and waits for the server's reply, creating the atom if it does not exist yet. A
// failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Echoes the request's time, window, selection and target so that the requestor can match the
// answer to its request. XCB_ATOM_NONE as the property means refusal. Any data must already be in
// the property, since the requestor may read it as soon as this event arrives.
void Notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
            xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  // xcb_send_event reads 32 bytes whatever the event, and the notify structure is shorter, so the
  // rest is sent as zeros.
  char bytes[32] = {};
  std::memcpy(bytes, &notify, sizeof notify);
  xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, bytes);
}

constexpr std::size_t Piece = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(mode == "silent" || mode == "refuse" || (mode == "string" && argc == 3) ||
        (mode == "incr" && argc == 3))) {
    std::fprintf(stderr, "usage: x11_clipboard_owner silent | string HEX | incr N | refuse\n");
    return 2;
  }
  std::string text;
  if (mode == "string") {
    const std::string_view hex = argv[2];
    // Each pair of digits makes one byte, so "7a41" gives "zA"; a lone last digit is ignored.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      text += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  } else if (mode == "incr") {
    text.assign(std::stoul(argv[2]), 'z');
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0)
    return 2;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t clipboard = Atom(connection, "CLIPBOARD");
  const xcb_atom_t targets = Atom(connection, "TARGETS");
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  const xcb_atom_t incr = Atom(connection, "INCR");
  const xcb_window_t window = xcb_generate_id(connection);
  // The window is never mapped and only holds the selection. An input-only window must have depth
  // and border 0.
  xcb_create_window(connection, 0, window, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
  // The reply itself is unused. Waiting for it means the server has processed the ownership
  // request before "owned" is printed.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  std::printf("owned\n");
  std::fflush(stdout);

  // The INCR transfer under way: its requestor's window and property, and what is sent so far.
  xcb_window_t requestor = 0;
  xcb_atom_t property = 0;
  std::size_t sent = 0;
  bool ended = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    // The top bit marks events sent by another client, so it is masked off before comparing.
    const int type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_REQUEST && mode != "silent") {
      const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
      if (mode == "refuse") {
        Notify(connection, request, XCB_ATOM_NONE);
      } else if (request.target == targets) {
        // Two 32-bit atoms: TARGETS itself and the single text form this mode answers.
        const xcb_atom_t offered[] = {targets,
                                      mode == "string" ? xcb_atom_t{XCB_ATOM_STRING} : utf8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            XCB_ATOM_ATOM, 32, 2, offered);
        Notify(connection, request, request.property);
      } else if (mode == "string" && request.target == XCB_ATOM_STRING) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(text.size()),
                            text.data());
        Notify(connection, request, request.property);
      } else if (mode == "incr" && request.target == utf8) {
        // Pieces follow each deletion of the property by the requestor.
        requestor = request.requestor;
        // One transfer is tracked at a time; a new request replaces it and starts from the first
        // byte.
        property = request.property;
        sent = 0;
        ended = false;
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Deletions must be watched before the requestor is notified, or its first one could be
        // missed and the transfer would stall.
        xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(text.size());
        // INCR's property carries the total size, not text; the requestor's deletion of it asks
        // for the first piece.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1,
                            &size);
        Notify(connection, request, property);
      } else {
        Notify(connection, request, XCB_ATOM_NONE);
      }
    } else if (type == XCB_PROPERTY_NOTIFY && requestor != 0 && !ended) {
      const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
      // Writing a piece also raises a property event, with another state. Answering that one would
      // overwrite data not yet read.
      if (change.window == requestor && change.atom == property &&
          change.state == XCB_PROPERTY_DELETE) {
        // For 150000 letters the pieces are 65536, 65536, 18928 and then 0 bytes. The empty one
        // tells the requestor that the text is complete, and later deletions are ignored.
        const std::size_t length = std::min(Piece, text.size() - sent);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                            static_cast<std::uint32_t>(length), text.data() + sent);
        sent += length;
        ended = length == 0;
      }
    }
    std::free(event);
    // Waiting for events does not send buffered requests, so without this the answers would stay
    // in the buffer.
    xcb_flush(connection);
  }
  // Reached when the wait returns null because the connection has failed.
  xcb_disconnect(connection);
  return 0;
}
