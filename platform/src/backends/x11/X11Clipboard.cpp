#include "X11Clipboard.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "vcl/SysUtils.hpp"

namespace Backends {

namespace {

// The platform's text as the desktop's UTF-8: line ends and tabs stay what they are, where a
// label would show their symbols.
std::string Utf8Of(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20)
      out += c;
    else
      SysUtils::AppendUtf8(out, SysUtils::TextGlyph(byte));
  }
  return out;
}

// ICCCM's STRING is Latin-1, which agrees with Windows-1252 but for 0x80 to 0x9F.
std::string Latin1Of(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0)
      c = '?';
  }
  return out;
}

// The byte of Windows-1252 for `c`, or '?' when it has none.
char ByteOf(char32_t c) {
  if (c < 0x80)
    return static_cast<char>(c);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (SysUtils::TextGlyph(static_cast<unsigned char>(b)) == c)
      return static_cast<char>(b);
  }
  return '?';
}

// The desktop's UTF-8 as the platform's text: '?' for a character Windows-1252 has not, and for
// each byte of a broken sequence.
std::string TextOf(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    bool whole = length > 0 && at + length <= utf8.size();
    for (int i = 1; whole && i < length; ++i) {
      const auto next = static_cast<unsigned char>(utf8[at + i]);
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!whole) {
      out += '?';
      ++at;
      continue;
    }
    out += ByteOf(c);
    at += length;
  }
  return out;
}

// An event to send, in the 32 bytes that SendEvent always takes.
template <class TEvent>
void SendTo(xcb_connection_t* connection, xcb_window_t window, const TEvent& event) {
  static_assert(sizeof(TEvent) <= 32);
  char bytes[32] = {};
  std::memcpy(bytes, &event, sizeof event);
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, bytes);
}

}  // namespace

TX11Clipboard::TX11Clipboard(xcb_connection_t* connection, xcb_window_t root)
    : FConnection(connection), FRoot(root) {
  xcb_atom_t* const atoms[] = {&FClipboard, &FUtf8, &FTargets, &FIncr, &FProperty};
  constexpr const char* Names[] = {"CLIPBOARD", "UTF8_STRING", "TARGETS", "INCR",
                                   "HOROLAN_CLIPBOARD"};
  xcb_intern_atom_cookie_t cookies[std::size(Names)];
  for (std::size_t i = 0; i < std::size(Names); ++i) {
    cookies[i] = xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(std::strlen(Names[i])),
                                 Names[i]);
  }
  for (std::size_t i = 0; i < std::size(Names); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, cookies[i], nullptr);
    *atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
}

TX11Clipboard::~TX11Clipboard() {
  if (FWindow != 0)
    xcb_destroy_window(FConnection, FWindow);
}

xcb_window_t TX11Clipboard::Window() {
  if (FWindow == 0) {
    FWindow = xcb_generate_id(FConnection);
    // Its property changes are the pieces of an INCR answer arriving.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(FConnection, 0, FWindow, FRoot, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  }
  return FWindow;
}

bool TX11Clipboard::Set(std::string_view text, xcb_timestamp_t time) {
  if (Utf8Of(text).size() > MaxBytes)
    return false;
  xcb_set_selection_owner(FConnection, Window(), FClipboard, time);
  // The server gives the selection only to a request newer than the last owner's.
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      FConnection, xcb_get_selection_owner(FConnection, FClipboard), nullptr);
  const bool owned = owner != nullptr && owner->owner == FWindow;
  std::free(owner);
  if (!owned)
    return false;
  FOwned = std::string(text);
  FOwnedSince = time;
  return true;
}

void TX11Clipboard::Read(Controls::TBackend::TClipboardReader reader, xcb_timestamp_t time) {
  if (FOwned) {
    FFault.clear();
    reader(FOwned);
    return;
  }
  FReaders.push_back(std::move(reader));
  if (FWaiting != TWaiting::Nothing)
    return;
  FReadTime = time;
  FOfferedKnown = false;
  Ask(FTargets);
}

void TX11Clipboard::Ask(xcb_atom_t target) {
  FWaiting = target == FTargets ? TWaiting::Targets : TWaiting::Text;
  FAsked = target;
  FDeadline = SysUtils::Clock().MonotonicMs() + AnswerMs;
  xcb_convert_selection(FConnection, Window(), FClipboard, target, FProperty, FReadTime);
}

std::optional<std::int64_t> TX11Clipboard::Deadline() const {
  if (FWaiting == TWaiting::Nothing)
    return std::nullopt;
  return FDeadline;
}

bool TX11Clipboard::Expire(std::int64_t now) {
  if (FWaiting == TWaiting::Nothing || now < FDeadline)
    return false;
  Finish(std::nullopt, "the program that holds the clipboard did not answer within " +
                           std::to_string(AnswerMs / 1000) + " seconds");
  return true;
}

bool TX11Clipboard::Handle(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case XCB_SELECTION_REQUEST:
      Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
      return true;
    case XCB_SELECTION_NOTIFY:
      Received(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
      return true;
    case XCB_PROPERTY_NOTIFY: {
      const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (property.window != FWindow)
        return false;
      PieceReceived(property);
      return true;
    }
    case XCB_SELECTION_CLEAR: {
      // Another program copied: the clipboard is its now.
      const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
      if (clear.owner == FWindow && clear.selection == FClipboard)
        FOwned.reset();
      return true;
    }
    default:
      return false;
  }
}

// Another program asks for the text: the property it names holds it in the form it asked for,
// and an answer tells it so; a form not offered, or a request from before this program owned
// the selection, is refused with no property.
void TX11Clipboard::Answer(const xcb_selection_request_event_t& request) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = XCB_ATOM_NONE;
  // A requestor of the old conventions names no property: the target's name stands for it.
  const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
  const bool ours = FOwned && request.selection == FClipboard && request.owner == FWindow &&
                    (request.time == XCB_CURRENT_TIME || request.time >= FOwnedSince);
  if (ours && request.target == FTargets) {
    const xcb_atom_t offered[] = {FTargets, FUtf8, XCB_ATOM_STRING};
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(std::size(offered)), offered);
    notify.property = property;
  } else if (ours && (request.target == FUtf8 || request.target == XCB_ATOM_STRING)) {
    const std::string data = request.target == FUtf8 ? Utf8Of(*FOwned) : Latin1Of(*FOwned);
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        request.target, 8, static_cast<std::uint32_t>(data.size()), data.data());
    notify.property = property;
  }
  SendTo(FConnection, request.requestor, notify);
}

// The owner's answer to this program's request, in the property it named, which is read and
// deleted: its list of forms, or the text, or the start of a text in pieces. A refusal of
// UTF-8 by an owner that listed no forms is asked again as STRING; any other refusal is
// nothing to paste.
void TX11Clipboard::Received(const xcb_selection_notify_event_t& notify) {
  if (notify.requestor != FWindow || notify.selection != FClipboard)
    return;
  const bool awaited = (FWaiting == TWaiting::Targets || FWaiting == TWaiting::Text) &&
                       notify.target == FAsked && !FReaders.empty();
  if (!awaited) {
    // The late answer to a read given up: what it left on the window goes.
    if (notify.property != XCB_ATOM_NONE)
      xcb_delete_property(FConnection, FWindow, notify.property);
    return;
  }
  if (FWaiting == TWaiting::Targets) {
    TargetsReceived(notify);
    return;
  }
  if (notify.property == XCB_ATOM_NONE) {
    if (FAsked == FUtf8 && !FOfferedKnown)
      Ask(XCB_ATOM_STRING);
    else
      Finish(std::nullopt);
    return;
  }
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 1, FWindow, notify.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                       static_cast<std::uint32_t>(MaxBytes / 4)),
      nullptr);
  if (reply == nullptr) {
    Finish(std::nullopt);
    return;
  }
  const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  const xcb_atom_t type = reply->type;
  const bool whole = reply->bytes_after == 0;
  std::free(reply);
  if (type == FIncr) {
    // Deleting the property (done by the read) asks the owner for the first piece.
    FWaiting = TWaiting::Pieces;
    FPieces.clear();
    FPiecesType = 0;
    FDeadline = SysUtils::Clock().MonotonicMs() + AnswerMs;
    return;
  }
  if (!whole) {
    // What was not read stays on the window: deleted, so the next answer starts clean.
    xcb_delete_property(FConnection, FWindow, notify.property);
    Finish(std::nullopt,
           "the clipboard's text is larger than " + std::to_string(MaxBytes >> 20) + " MiB");
    return;
  }
  Finish(TextOfValue(type, value));
}

void TX11Clipboard::TargetsReceived(const xcb_selection_notify_event_t& notify) {
  std::vector<xcb_atom_t> offered;
  if (notify.property != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 1, FWindow, notify.property, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      offered.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  // An owner of the old conventions lists nothing: UTF-8 is asked, and STRING after it.
  FOfferedKnown = !offered.empty();
  const auto offers = [&](xcb_atom_t target) {
    return std::find(offered.begin(), offered.end(), target) != offered.end();
  };
  if (!FOfferedKnown || offers(FUtf8))
    Ask(FUtf8);
  else if (offers(XCB_ATOM_STRING))
    Ask(XCB_ATOM_STRING);
  else
    Finish(std::nullopt);
}

// A piece of an INCR text: each is read and deleted, which asks for the next; the empty piece
// ends the text. A text past MaxBytes is refused as a whole.
void TX11Clipboard::PieceReceived(const xcb_property_notify_event_t& notify) {
  if (FWaiting != TWaiting::Pieces || notify.atom != FProperty ||
      notify.state != XCB_PROPERTY_NEW_VALUE)
    return;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 1, FWindow, FProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                       static_cast<std::uint32_t>(MaxBytes / 4) + 1),
      nullptr);
  if (reply == nullptr) {
    Finish(std::nullopt);
    return;
  }
  const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  const xcb_atom_t type = reply->type;
  const bool whole = reply->bytes_after == 0;
  std::free(reply);
  if (value.empty() && whole) {
    Finish(TextOfValue(FPiecesType, FPieces));
    return;
  }
  FPiecesType = type;
  if (!whole || FPieces.size() + value.size() > MaxBytes) {
    FPieces.clear();
    Finish(std::nullopt,
           "the clipboard's text is larger than " + std::to_string(MaxBytes >> 20) + " MiB");
    return;
  }
  FPieces += value;
  FDeadline = SysUtils::Clock().MonotonicMs() + AnswerMs;
}

std::optional<std::string> TX11Clipboard::TextOfValue(xcb_atom_t type,
                                                      std::string_view value) const {
  if (type == FUtf8)
    return TextOf(value);
  if (type == XCB_ATOM_STRING)
    return Latin1Of(value);
  return std::nullopt;
}

void TX11Clipboard::Finish(std::optional<std::string> text, std::string fault) {
  FWaiting = TWaiting::Nothing;
  FFault = std::move(fault);
  std::string().swap(FPieces);
  // A reader may ask again: it waits for an answer of its own.
  std::vector<Controls::TBackend::TClipboardReader> readers = std::exchange(FReaders, {});
  for (auto& reader : readers) reader(text);
}

}  // namespace Backends
