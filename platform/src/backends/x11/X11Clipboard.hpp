#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Controls.hpp"

namespace Backends {

// The desktop's clipboard (the CLIPBOARD selection) for text. Setting it makes the backend's
// own unmapped window the selection's owner, which then answers other programs' requests for
// UTF8_STRING, STRING (Latin-1) and TARGETS; reading it asks the owner for its TARGETS, then for
// UTF8_STRING, or STRING where the owner offers no UTF-8, converted on that window; the answers
// come as SelectionNotify (and, for a text sent in pieces by INCR, PropertyNotify) events that
// the loop's wait hands to Handle. The platform's text is Windows-1252, the desktop's UTF-8.
// Texts are given in one piece, up to MaxBytes; larger ones are refused; a text read in pieces
// is taken whole up to MaxBytes, or not at all. An owner that leaves a read unanswered for
// AnswerMs is given up, so a paste never waits for a program that hangs.
class TX11Clipboard {
 public:
  static constexpr std::size_t MaxBytes = std::size_t{1} << 20;
  static constexpr std::int64_t AnswerMs = 2000;

  TX11Clipboard(xcb_connection_t* connection, xcb_window_t root);
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  // `time` is that of the event that asked for it (the key that copied), as ICCCM wants.
  bool Set(std::string_view text, xcb_timestamp_t time);
  void Read(Controls::TBackend::TClipboardReader reader, xcb_timestamp_t time);
  // Takes the selection's events; whether `event` was one of them.
  bool Handle(const xcb_generic_event_t& event);
  // When the read under way gives its owner up (the clock's monotonic milliseconds); none when
  // no read waits.
  std::optional<std::int64_t> Deadline() const;
  // Gives the read up when `now` is past its deadline: its readers hear nothing, and Fault says
  // why. Whether it did.
  bool Expire(std::int64_t now);
  // Why the last read heard nothing; empty when the clipboard simply held no text.
  const std::string& Fault() const { return FFault; }

 private:
  void Answer(const xcb_selection_request_event_t& request);
  void Received(const xcb_selection_notify_event_t& notify);
  void TargetsReceived(const xcb_selection_notify_event_t& notify);
  void PieceReceived(const xcb_property_notify_event_t& notify);
  void Ask(xcb_atom_t target);
  std::optional<std::string> TextOfValue(xcb_atom_t type, std::string_view value) const;
  xcb_window_t Window();
  void Finish(std::optional<std::string> text, std::string fault = {});

  // What the read under way waits for: the owner's list of forms, the text in one form, or the
  // pieces of a text sent by INCR.
  enum class TWaiting { Nothing, Targets, Text, Pieces };

  xcb_connection_t* FConnection;
  xcb_window_t FRoot;
  xcb_window_t FWindow = 0;  // made at the first use, so that a program that never copies has none
  xcb_atom_t FClipboard = 0, FUtf8 = 0, FTargets = 0, FIncr = 0, FProperty = 0;
  xcb_timestamp_t FReadTime = XCB_CURRENT_TIME;  // of the read under way, for each of its asks
  TWaiting FWaiting = TWaiting::Nothing;
  xcb_atom_t FAsked = 0;       // the form the text was asked in
  bool FOfferedKnown = false;  // whether the owner listed its forms
  std::string FPieces;         // an INCR text so far
  xcb_atom_t FPiecesType = 0;  // the form its pieces come in
  std::int64_t FDeadline = 0;  // while something is waited for
  std::string FFault;
  std::optional<std::string> FOwned;  // the text while this program owns the selection
  xcb_timestamp_t FOwnedSince = 0;
  std::vector<Controls::TBackend::TClipboardReader> FReaders;  // waiting for the owner's answer
};

}  // namespace Backends
