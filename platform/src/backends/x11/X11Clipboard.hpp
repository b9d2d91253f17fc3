#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Controls.hpp"

namespace Backends {

// The desktop's clipboard (the CLIPBOARD selection) for text. Setting it makes the backend's
// own unmapped window the selection's owner, which then answers other programs' requests for
// UTF8_STRING, STRING (Latin-1) and TARGETS; reading it asks the owner to convert the selection
// to UTF8_STRING on that window, and the answer comes as a SelectionNotify that the loop's wait
// hands to Handle. The platform's text is Windows-1252, the desktop's UTF-8. Texts are given in
// one piece, up to MaxBytes; larger ones, and the pieces of INCR, are refused.
class TX11Clipboard {
 public:
  static constexpr std::size_t MaxBytes = std::size_t{1} << 20;

  TX11Clipboard(xcb_connection_t* connection, xcb_window_t root);
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  // `time` is that of the event that asked for it (the key that copied), as ICCCM wants.
  bool Set(std::string_view text, xcb_timestamp_t time);
  void Read(Controls::TBackend::TClipboardReader reader, xcb_timestamp_t time);
  // Takes the selection's events; whether `event` was one of them.
  bool Handle(const xcb_generic_event_t& event);

 private:
  void Answer(const xcb_selection_request_event_t& request);
  void Received(const xcb_selection_notify_event_t& notify);
  xcb_window_t Window();
  void Finish(std::optional<std::string> text);

  xcb_connection_t* FConnection;
  xcb_window_t FRoot;
  xcb_window_t FWindow = 0;  // made at the first use, so that a program that never copies has none
  xcb_atom_t FClipboard = 0, FUtf8 = 0, FTargets = 0, FIncr = 0, FProperty = 0;
  std::optional<std::string> FOwned;  // the text while this program owns the selection
  xcb_timestamp_t FOwnedSince = 0;
  std::vector<Controls::TBackend::TClipboardReader> FReaders;  // waiting for the owner's answer
};

}  // namespace Backends
