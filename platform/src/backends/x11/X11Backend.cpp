#include "vcl/X11Backend.hpp"

#include <cairo-ft.h>
#include <cairo-xcb.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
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
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "X11Clipboard.hpp"
#include "backends/DesktopModule.hpp"
#include "backends/PaintedPlaces.hpp"
#include "loop/EventWait_posix.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace Backends {

namespace {

// The classic names that forms carry, and the installed families drawn in their place: the
// Liberation fonts have the metrics of Arial, Times New Roman and Courier New, which the old
// sans, serif and fixed faces were drawn like; DejaVu stands in where no metric twin exists.
struct TFamilyOf {
  std::string_view Classic;
  std::string_view Installed;
};
constexpr TFamilyOf ClassicFamilies[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"MS Serif", "Liberation Serif"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"System", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The platform's text (Windows-1252) as the UTF-8 that X and cairo take.
std::string Utf8Of(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) SysUtils::AppendUtf8(out, SysUtils::TextGlyph(static_cast<unsigned char>(c)));
  return out;
}

// The byte of Windows-1252 that shows `c`, or 0 when it holds no such character.
char ByteOf(char32_t c) {
  if (c < 0x80)
    return static_cast<char>(c);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (SysUtils::TextGlyph(static_cast<unsigned char>(b)) == c)
      return static_cast<char>(b);
  }
  return 0;
}

void SetSource(cairo_t* cr, Graphics::TColor color) {
  const std::uint32_t rgb = Graphics::ColorToRGB(color);  // red in the low byte
  cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       ((rgb >> 16) & 0xFF) / 255.0);
}

// The keys that type no character, by their keysyms, and the platform's codes for them.
struct TNamedKey {
  xkb_keysym_t Sym;
  EventLoop::TKey Key;
};
constexpr TNamedKey NamedKeys[] = {
    {XKB_KEY_Prior, EventLoop::vkPageUp},
    {XKB_KEY_KP_Prior, EventLoop::vkPageUp},
    {XKB_KEY_Next, EventLoop::vkPageDown},
    {XKB_KEY_KP_Next, EventLoop::vkPageDown},
    {XKB_KEY_End, EventLoop::vkEnd},
    {XKB_KEY_KP_End, EventLoop::vkEnd},
    {XKB_KEY_Home, EventLoop::vkHome},
    {XKB_KEY_KP_Home, EventLoop::vkHome},
    {XKB_KEY_Left, EventLoop::vkLeft},
    {XKB_KEY_KP_Left, EventLoop::vkLeft},
    {XKB_KEY_Up, EventLoop::vkUp},
    {XKB_KEY_KP_Up, EventLoop::vkUp},
    {XKB_KEY_Right, EventLoop::vkRight},
    {XKB_KEY_KP_Right, EventLoop::vkRight},
    {XKB_KEY_Down, EventLoop::vkDown},
    {XKB_KEY_KP_Down, EventLoop::vkDown},
    {XKB_KEY_Insert, EventLoop::vkInsert},
    {XKB_KEY_KP_Insert, EventLoop::vkInsert},
    {XKB_KEY_Delete, EventLoop::vkDelete},
    {XKB_KEY_KP_Delete, EventLoop::vkDelete},
    {XKB_KEY_ISO_Left_Tab, EventLoop::vkTab},
    {XKB_KEY_F10, EventLoop::vkF10},
};

EventLoop::TShiftState ShiftOf(std::uint16_t state) {
  EventLoop::TShiftState shift = 0;
  if ((state & XCB_MOD_MASK_SHIFT) != 0)
    shift |= EventLoop::ssShift;
  if ((state & XCB_MOD_MASK_CONTROL) != 0)
    shift |= EventLoop::ssCtrl;
  if ((state & XCB_MOD_MASK_1) != 0)
    shift |= EventLoop::ssAlt;
  return shift;
}

// The screen's DPI as its resource database (Xft.dpi) gives it; 96 when it says nothing.
double ScreenDpi(xcb_connection_t* connection, xcb_window_t root) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384),
      nullptr);
  double dpi = 96;
  if (reply != nullptr) {
    const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const std::size_t at = resources.find("Xft.dpi:");
    if (at != std::string::npos) {
      const double read = std::strtod(resources.c_str() + at + 8, nullptr);
      if (read >= 48 && read <= 480)
        dpi = read;
    }
    std::free(reply);
  }
  return dpi;
}

// The whole screen pixels that one of a form's pixels takes: 2 from 192 DPI on (3 from 288), so
// that pictures stay pixel-exact and lines sharp; 1 below that, where only text grows.
int PixelScaleOf(double dpi) {
  return std::max(1, static_cast<int>(dpi / 96.0));
}

// A length in screen pixels as the form's pixels that cover it, rounded down (a place) or up
// (an extent that must be covered whole).
int Down(int screen, int scale) {
  return screen >= 0 ? screen / scale : -((-screen + scale - 1) / scale);
}
int Up(int screen, int scale) {
  return Down(screen + scale - 1, scale);
}

// Marks, while it lives, that the backend itself is giving a window its size.
class TPlacing {
 public:
  explicit TPlacing(bool& placing) : FPlacing(placing) { FPlacing = true; }
  ~TPlacing() { FPlacing = false; }
  TPlacing(const TPlacing&) = delete;
  TPlacing& operator=(const TPlacing&) = delete;

 private:
  bool& FPlacing;
};

}  // namespace

// A form's window and its back buffer, a pixmap of the window's size that the paints draw on
// and from which the window is shown.
struct TXWindow {
  const Controls::TWinControl* Form = nullptr;
  xcb_window_t Id = 0;
  xcb_pixmap_t Back = 0;
  cairo_surface_t* Surface = nullptr;
  int Width = 0;
  int Height = 0;
  Types::TRect Placed;  // the place and size the window was last given
};

// The connection, the windows of the shown forms, the keyboard and the one wait: the state of
// the backend, and the surface its paints draw on.
class TX11Backend::TDesktop final : public Graphics::TSurface {
 public:
  TDesktop(TX11Backend& backend, const char* display);
  ~TDesktop() override;
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  TXWindow& WindowFor(const Controls::TWinControl& form);
  void Retitle(TXWindow& window);
  void Place(TXWindow& window);
  // Gives the back buffer the window's size, keeping what it showed; whether it changed.
  bool FitBuffer(TXWindow& window, int width, int height);
  void Copy(TXWindow& window, const Types::TRect& rect);
  void Drop(TXWindow& window);
  void Focus(const TXWindow& window);

  void Wait(std::optional<std::int64_t> deadline);
  // Hands every event xcb has read to its handler; whether there was one.
  bool DispatchQueued();
  bool DispatchReady();
  void Dispatch(xcb_generic_event_t& event);
  void KeyPressed(const xcb_key_press_event_t& event);
  void Mouse(xcb_window_t id, EventLoop::TMouseAction action, EventLoop::TMouseButton button, int x,
             int y, std::uint16_t state);
  TXWindow* Find(xcb_window_t id);
  void CheckConnection();

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  int TextAscent(const Graphics::TFontData& font) override;
  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override;

  // The face fontconfig gives a form's font, found once for each family and style.
  cairo_font_face_t* FaceFor(const Graphics::TFontData& font);
  // A line of text in `font` set on `cr`: its glyphs from the origin (the top of the line at
  // 0), its advance across and the face's extents.
  struct TSetText {
    cairo_scaled_font_t* Font = nullptr;  // `cr`'s, valid while its font stays as set
    cairo_font_extents_t Extents{};
    std::vector<cairo_glyph_t> Glyphs;
    double Advance = 0;
  };
  TSetText SetText(cairo_t* cr, std::string_view text, const Graphics::TFontData& font);

  TX11Backend& FBackend;
  std::string FDisplayName;
  xcb_connection_t* FConnection = nullptr;
  xcb_screen_t* FScreen = nullptr;
  xcb_visualtype_t* FVisual = nullptr;
  xcb_gcontext_t FCopyGC = 0;
  xcb_atom_t FProtocols = 0, FDeleteWindow = 0, FNetWmName = 0, FUtf8 = 0, FActiveWindow = 0;
  xcb_atom_t FSupported = 0, FWmCheck = 0, FFrameExtents = 0, FRequestFrameExtents = 0,
             FWorkArea = 0, FCurrentDesktop = 0;
  // The window manager's frame around a window, in screen pixels (left, top, right, bottom),
  // once it has told it; none without a window manager that tells it.
  std::optional<Types::TRect> FFrame;
  Types::TRect Frame();
  // The part of the screen for windows, beside the panels, in screen pixels; the whole screen
  // where no window manager says otherwise.
  Types::TRect WorkArea();
  // Whether a window manager runs that follows the desktop's conventions and lists `atom`
  // among what it does.
  bool ManagerSupports(xcb_atom_t atom);
  void RequestFrameExtents(xcb_window_t window);
  // Where a window of a form placed at `place` (the form's pixels, from the work area's corner)
  // goes on the screen, the corner of its frame there.
  Types::TPoint ScreenPointOf(Types::TPoint place);
  xkb_context* FXkb = nullptr;
  xkb_keymap* FKeymap = nullptr;
  xkb_state* FKeyState = nullptr;
  std::uint8_t FXkbEvent = 0;   // the code of XKB's events on this connection
  std::int32_t FKeyboard = -1;  // the core keyboard's device
  void KeyboardNews(const xcb_generic_event_t& event);
  void ReadKeymap();
  int FPixel = 1;     // screen pixels to a form's pixel, each way (PixelScaleOf)
  double FScale = 1;  // the text's size over the 96 DPI one, in the form's (scaled) pixels
  cairo_font_options_t* FFontOptions = nullptr;
  cairo_surface_t* FMeasureSurface = nullptr;
  cairo_t* FMeasure = nullptr;
  struct TFaceKey {
    std::string Family;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TFaceKey&) const = default;
  };
  std::vector<std::pair<TFaceKey, cairo_font_face_t*>> FFaces;

  std::unordered_map<const Controls::TControl*, std::unique_ptr<TXWindow>> FWindows;
  TPaintedPlaces FPainted;
  std::vector<Types::TRect> FCopied;
  TXWindow* FCurrent = nullptr;
  const Controls::TWinControl* FActive = nullptr;  // the form that takes the keys
  cairo_t* FCairo = nullptr;                       // the paint under way, on FCurrent's back buffer
  bool FPlacing = false;
  std::unique_ptr<EventLoop::TEventWait> FWait;
  bool FWoken = false;
  int FQuitSignal = 0;
  std::optional<std::string> FLost;
  // The time of the last key or button, which the clipboard's requests carry.
  xcb_timestamp_t FInputTime = XCB_CURRENT_TIME;
  std::unique_ptr<TX11Clipboard> FClipboard;  // made when the program first uses it
  TX11Clipboard& Clipboard();
};

TX11Backend::TDesktop::TDesktop(TX11Backend& backend, const char* display) : FBackend(backend) {
  const char* named = display != nullptr ? display : std::getenv("DISPLAY");
  FDisplayName = named != nullptr ? named : "";
  int screenNumber = 0;
  FConnection = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(FConnection) != 0) {
    xcb_disconnect(FConnection);
    throw System::EInvalidOperation(
        FDisplayName.empty() ? std::string("no X display to show the forms on: DISPLAY is not set")
                             : "the X display '" + FDisplayName + "' cannot be reached");
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  FScreen = screens.data;
  for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(FScreen);
       depths.rem > 0 && FVisual == nullptr; xcb_depth_next(&depths)) {
    for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
         visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == FScreen->root_visual) {
        FVisual = visuals.data;
        break;
      }
    }
  }
  // Every atom asked for at once, then every answer read: one round trip, not one each.
  xcb_atom_t* const atoms[] = {
      &FProtocols, &FDeleteWindow, &FNetWmName,           &FUtf8,     &FActiveWindow,  &FSupported,
      &FWmCheck,   &FFrameExtents, &FRequestFrameExtents, &FWorkArea, &FCurrentDesktop};
  constexpr const char* AtomNames[] = {"WM_PROTOCOLS",
                                       "WM_DELETE_WINDOW",
                                       "_NET_WM_NAME",
                                       "UTF8_STRING",
                                       "_NET_ACTIVE_WINDOW",
                                       "_NET_SUPPORTED",
                                       "_NET_SUPPORTING_WM_CHECK",
                                       "_NET_FRAME_EXTENTS",
                                       "_NET_REQUEST_FRAME_EXTENTS",
                                       "_NET_WORKAREA",
                                       "_NET_CURRENT_DESKTOP"};
  xcb_intern_atom_cookie_t cookies[std::size(AtomNames)];
  for (std::size_t i = 0; i < std::size(AtomNames); ++i) {
    cookies[i] = xcb_intern_atom(
        FConnection, 0, static_cast<std::uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]);
  }
  for (std::size_t i = 0; i < std::size(AtomNames); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(FConnection, cookies[i], nullptr);
    *atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
  FCopyGC = xcb_generate_id(FConnection);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(FConnection, FCopyGC, FScreen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

  FXkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (FXkb == nullptr || xkb_x11_setup_xkb_extension(FConnection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                     XKB_X11_MIN_MINOR_XKB_VERSION,
                                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                     nullptr, &FXkbEvent, nullptr) == 0) {
    if (FXkb != nullptr)
      xkb_context_unref(FXkb);
    xcb_disconnect(FConnection);
    throw System::EInvalidOperation("the X display '" + FDisplayName + "' has no keyboard");
  }
  // The keyboard's news: another keyboard or layout (setxkbmap), a keymap changed, and the
  // layout group and modifiers as they change, so that keys follow the layout in use.
  FKeyboard = xkb_x11_get_core_keyboard_device_id(FConnection);
  constexpr std::uint16_t News = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr std::uint16_t MapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
      XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
      XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  constexpr std::uint16_t StateParts =
      XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
      XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
      XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = StateParts;
  details.stateDetails = StateParts;
  xcb_xkb_select_events_aux(FConnection, static_cast<xcb_xkb_device_spec_t>(FKeyboard), News, 0, 0,
                            MapParts, MapParts, &details);

  const double dpi = ScreenDpi(FConnection, FScreen->root);
  FPixel = PixelScaleOf(dpi);
  FScale = dpi / 96.0 / FPixel;
  // The same options for measuring as for drawing, so that a label is as wide as its text.
  FFontOptions = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(FFontOptions, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(FFontOptions, CAIRO_ANTIALIAS_GRAY);
  FMeasureSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_surface_set_device_scale(FMeasureSurface, FPixel, FPixel);
  FMeasure = cairo_create(FMeasureSurface);

  // SIGPIPE is only news here: a server gone shows as the connection's error.
  FWait = std::make_unique<EventLoop::TEventWait>(
      xcb_get_file_descriptor(FConnection), std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGPIPE});
}

TX11Backend::TDesktop::~TDesktop() {
  FClipboard.reset();
  for (auto& [control, window] : FWindows) Drop(*window);
  FWindows.clear();
  cairo_destroy(FMeasure);
  for (auto& [key, face] : FFaces) cairo_font_face_destroy(face);
  cairo_surface_destroy(FMeasureSurface);
  cairo_font_options_destroy(FFontOptions);
  if (FKeyState != nullptr)
    xkb_state_unref(FKeyState);
  if (FKeymap != nullptr)
    xkb_keymap_unref(FKeymap);
  xkb_context_unref(FXkb);
  xcb_free_gc(FConnection, FCopyGC);
  xcb_flush(FConnection);
  xcb_disconnect(FConnection);
}

TXWindow& TX11Backend::TDesktop::WindowFor(const Controls::TWinControl& form) {
  auto& slot = FWindows[&form];
  if (slot)
    return *slot;
  auto window = std::make_unique<TXWindow>();
  window->Form = &form;
  window->Id = xcb_generate_id(FConnection);
  const Types::TPoint place = form.ScreenPlace();
  const int width = std::clamp(form.Width(), 1, 0x7FFF / FPixel);
  const int height = std::clamp(form.Height(), 1, 0x7FFF / FPixel);
  // No background of its own: the back buffer covers the window, so nothing flickers.
  const std::uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_FOCUS_CHANGE};
  const Types::TPoint at = ScreenPointOf(place);
  xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window->Id, FScreen->root,
                    static_cast<std::int16_t>(at.X), static_cast<std::int16_t>(at.Y),
                    static_cast<std::uint16_t>(width * FPixel),
                    static_cast<std::uint16_t>(height * FPixel), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    FScreen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  xcb_icccm_set_wm_protocols(FConnection, window->Id, FProtocols, 1, &FDeleteWindow);
  constexpr char WindowClass[] = "horolan\0Horolan";
  xcb_icccm_set_wm_class(FConnection, window->Id, sizeof WindowClass, WindowClass);
  // The place is the program's own choice, which a window manager honours where it can: the
  // corner of the window's frame, as the north-west gravity has it.
  xcb_size_hints_t hints{};
  xcb_icccm_size_hints_set_position(&hints, 1, at.X, at.Y);
  xcb_icccm_size_hints_set_size(&hints, 1, width * FPixel, height * FPixel);
  xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
  xcb_icccm_set_wm_normal_hints(FConnection, window->Id, &hints);
  RequestFrameExtents(window->Id);
  window->Placed = {place.X, place.Y, form.Width(), form.Height()};
  slot = std::move(window);
  Retitle(*slot);
  FitBuffer(*slot, width, height);
  xcb_map_window(FConnection, slot->Id);
  // The form that was made active before it had a window takes the keys now it has one.
  if (FActive == &form)
    Focus(*slot);
  return *slot;
}

void TX11Backend::TDesktop::Retitle(TXWindow& window) {
  const std::string caption(window.Form->GetText().View());
  const std::string utf8 = Utf8Of(caption);
  xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window.Id, FNetWmName, FUtf8, 8,
                      static_cast<std::uint32_t>(utf8.size()), utf8.data());
  xcb_icccm_set_wm_name(FConnection, window.Id, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(caption.size()), caption.data());
}

// The window follows the form's place and size when the program changes them; where the user
// moved it, it stays.
void TX11Backend::TDesktop::Place(TXWindow& window) {
  const Controls::TWinControl& form = *window.Form;
  const Types::TRect bounds{form.ScreenPlace().X, form.ScreenPlace().Y, form.Width(),
                            form.Height()};
  if (bounds == window.Placed)
    return;
  window.Placed = bounds;
  const int width = std::clamp(form.Width(), 1, 0x7FFF / FPixel);
  const int height = std::clamp(form.Height(), 1, 0x7FFF / FPixel);
  const Types::TPoint at = ScreenPointOf({bounds.Left, bounds.Top});
  const std::uint32_t values[] = {
      static_cast<std::uint32_t>(at.X), static_cast<std::uint32_t>(at.Y),
      static_cast<std::uint32_t>(width * FPixel), static_cast<std::uint32_t>(height * FPixel)};
  xcb_configure_window(FConnection, window.Id,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  FitBuffer(window, width, height);
}

bool TX11Backend::TDesktop::FitBuffer(TXWindow& window, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (window.Back != 0 && width == window.Width && height == window.Height)
    return false;
  const xcb_pixmap_t back = xcb_generate_id(FConnection);
  xcb_create_pixmap(FConnection, FScreen->root_depth, back, window.Id,
                    static_cast<std::uint16_t>(width * FPixel),
                    static_cast<std::uint16_t>(height * FPixel));
  cairo_surface_t* surface =
      cairo_xcb_surface_create(FConnection, back, FVisual, width * FPixel, height * FPixel);
  // The paints draw in the form's pixels; cairo fills each with FPixel by FPixel of the screen's.
  cairo_surface_set_device_scale(surface, FPixel, FPixel);
  // Its first content is the face colour, with what the old buffer showed over it.
  cairo_t* cr = cairo_create(surface);
  SetSource(cr, Graphics::clBtnFace);
  cairo_paint(cr);
  if (window.Surface != nullptr) {
    cairo_set_source_surface(cr, window.Surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_finish(window.Surface);
    cairo_surface_destroy(window.Surface);
    xcb_free_pixmap(FConnection, window.Back);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  window.Back = back;
  window.Surface = surface;
  window.Width = width;
  window.Height = height;
  return true;
}

void TX11Backend::TDesktop::Copy(TXWindow& window, const Types::TRect& rect) {
  const int left = std::clamp(rect.Left, 0, window.Width);
  const int top = std::clamp(rect.Top, 0, window.Height);
  const int right = std::clamp(rect.Right, 0, window.Width);
  const int bottom = std::clamp(rect.Bottom, 0, window.Height);
  if (right <= left || bottom <= top || FLost)
    return;
  cairo_surface_flush(window.Surface);
  xcb_copy_area(FConnection, window.Back, window.Id, FCopyGC,
                static_cast<std::int16_t>(left * FPixel), static_cast<std::int16_t>(top * FPixel),
                static_cast<std::int16_t>(left * FPixel), static_cast<std::int16_t>(top * FPixel),
                static_cast<std::uint16_t>((right - left) * FPixel),
                static_cast<std::uint16_t>((bottom - top) * FPixel));
  FCopied.push_back({left, top, right, bottom});
}

void TX11Backend::TDesktop::Drop(TXWindow& window) {
  if (window.Surface != nullptr) {
    cairo_surface_finish(window.Surface);
    cairo_surface_destroy(window.Surface);
  }
  if (!FLost) {
    xcb_free_pixmap(FConnection, window.Back);
    xcb_destroy_window(FConnection, window.Id);
  }
}

// The keys go to the form's window: the window manager is asked to activate it, and where there
// is none the window takes the focus itself.
void TX11Backend::TDesktop::Focus(const TXWindow& window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window.Id;
  message.type = FActiveWindow;
  message.data.data32[0] = 1;  // from an application
  xcb_send_event(FConnection, 0, FScreen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window.Id, XCB_CURRENT_TIME);
}

bool TX11Backend::TDesktop::ManagerSupports(xcb_atom_t atom) {
  // A manager that runs names a window of its own on the root, which names itself back.
  const auto windowIn = [this](xcb_window_t on) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, on, FWmCheck, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t named = 0;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
      named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
  };
  const xcb_window_t check = windowIn(FScreen->root);
  if (check == 0 || windowIn(check) != check)
    return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      FConnection,
      xcb_get_property(FConnection, 0, FScreen->root, FSupported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool supported = false;
  if (reply != nullptr && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    supported = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  std::free(reply);
  return supported;
}

void TX11Backend::TDesktop::RequestFrameExtents(xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = FRequestFrameExtents;
  xcb_send_event(FConnection, 0, FScreen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

// The frame is asked of the window manager for a window not yet shown, as the designer lays its
// windows out before it shows them; its answer is waited for a bounded time (a manager that
// never gives it leaves the frame none), and kept, as the manager frames each window alike.
Types::TRect TX11Backend::TDesktop::Frame() {
  if (FFrame)
    return *FFrame;
  if (FLost || !ManagerSupports(FRequestFrameExtents) || !ManagerSupports(FFrameExtents))
    return {};
  const xcb_window_t probe = xcb_generate_id(FConnection);
  xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, probe, FScreen->root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual, 0, nullptr);
  RequestFrameExtents(probe);
  constexpr int WaitMs = 500;
  constexpr int StepMs = 5;
  Types::TRect frame;
  bool told = false;
  for (int waited = 0; !told && waited <= WaitMs; waited += StepMs) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 0, probe, FFrameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
      const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      frame = {static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
               static_cast<int>(sides[3])};
      told = true;
    }
    std::free(reply);
    if (!told)
      std::this_thread::sleep_for(std::chrono::milliseconds(StepMs));
  }
  xcb_destroy_window(FConnection, probe);
  FFrame = frame;
  return frame;
}

Types::TRect TX11Backend::TDesktop::WorkArea() {
  const Types::TRect screen{0, 0, FScreen->width_in_pixels, FScreen->height_in_pixels};
  if (FLost)
    return screen;
  // Four numbers for each desktop (x, y, width, height); the current desktop's are used.
  const auto cardinals = [this](xcb_atom_t property, std::uint32_t length) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 0, FScreen->root, property, XCB_ATOM_CARDINAL, 0, length),
        nullptr);
    if (reply != nullptr && reply->format == 32) {
      const auto* read = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      values.assign(read, read + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  };
  const std::vector<std::uint32_t> current = cardinals(FCurrentDesktop, 1);
  const std::size_t desktop = current.empty() ? 0 : current[0];
  const std::vector<std::uint32_t> areas = cardinals(FWorkArea, 4 * 64);
  if (areas.size() < 4 * (desktop + 1))
    return screen;
  const std::uint32_t* area = &areas[4 * desktop];
  const Types::TRect work{static_cast<int>(area[0]), static_cast<int>(area[1]),
                          static_cast<int>(area[0] + area[2]), static_cast<int>(area[1] + area[3])};
  // An area the screen does not hold is a stale one: the whole screen stands in for it.
  if (work.Width() <= 0 || work.Height() <= 0 || !Types::Contains(screen, work))
    return screen;
  return work;
}

Types::TPoint TX11Backend::TDesktop::ScreenPointOf(Types::TPoint place) {
  const Types::TRect work = WorkArea();
  return {work.Left + place.X * FPixel, work.Top + place.Y * FPixel};
}

TX11Clipboard& TX11Backend::TDesktop::Clipboard() {
  if (!FClipboard)
    FClipboard = std::make_unique<TX11Clipboard>(FConnection, FScreen->root);
  return *FClipboard;
}

TXWindow* TX11Backend::TDesktop::Find(xcb_window_t id) {
  for (auto& [control, window] : FWindows) {
    if (window->Id == id)
      return window.get();
  }
  return nullptr;
}

void TX11Backend::TDesktop::CheckConnection() {
  if (FLost || xcb_connection_has_error(FConnection) == 0)
    return;
  FLost = "the connection to the X display '" + FDisplayName + "' was lost";
  FWoken = true;
  FBackend.Sink().QuitRequested();
}

// Waits in the loop's one wait, with the connection's descriptor among what it watches. Events
// that xcb has already read (while it waited for a reply) would never wake that wait, so they
// are served first.
void TX11Backend::TDesktop::Wait(std::optional<std::int64_t> deadline) {
  FWoken = false;
  if (FLost) {
    FBackend.Sink().QuitRequested();
    return;
  }
  if (DispatchQueued())
    return;
  xcb_flush(FConnection);
  CheckConnection();
  if (FLost)
    return;
  // A clipboard read that waits for its owner wakes the wait when it gives the owner up; the
  // loop's own deadline, when later, is simply waited for again.
  std::optional<std::int64_t> until = deadline;
  if (const std::optional<std::int64_t> answer = FClipboard ? FClipboard->Deadline() : std::nullopt)
    until = until ? std::min(*until, *answer) : *answer;
  const EventLoop::TEventWait::TWoken woken = FWait->Wait(until);
  for (int signal : woken.Signals) {
    if (signal == SIGPIPE)
      continue;
    if (FQuitSignal == 0)
      FQuitSignal = signal;
    FBackend.Sink().QuitRequested();
  }
  if (woken.ClockStepped)
    FBackend.Sink().ClockStepped();
  if (woken.Input) {
    DispatchReady();
    CheckConnection();
    if (FLost)
      FWait->StopInput();
  }
  if (FClipboard && FClipboard->Expire(SysUtils::Clock().MonotonicMs()))
    FWoken = true;
}

bool TX11Backend::TDesktop::DispatchQueued() {
  bool any = false;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(FConnection)) {
    Dispatch(*event);
    std::free(event);
    any = true;
  }
  return any;
}

bool TX11Backend::TDesktop::DispatchReady() {
  bool any = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
    Dispatch(*event);
    std::free(event);
    any = true;
  }
  return any;
}

void TX11Backend::TDesktop::Dispatch(xcb_generic_event_t& event) {
  // The selection's events are the clipboard's: an owner's answer wakes the reader it was for.
  if (FClipboard && FClipboard->Handle(event)) {
    FWoken = true;
    return;
  }
  if (FXkbEvent != 0 && (event.response_type & 0x7F) == FXkbEvent) {
    KeyboardNews(event);
    return;
  }
  switch (event.response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (TXWindow* window = Find(expose.window)) {
        Copy(*window, {Down(expose.x, FPixel), Down(expose.y, FPixel),
                       Up(expose.x + expose.width, FPixel), Up(expose.y + expose.height, FPixel)});
      }
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // The user gave a window another size: its drawing follows, and the form paints it afresh.
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      TXWindow* window = Find(configure.window);
      if (window != nullptr && !FPlacing && FCurrent == nullptr &&
          FitBuffer(*window, Up(configure.width, FPixel), Up(configure.height, FPixel))) {
        const_cast<Controls::TWinControl*>(window->Form)->Invalidate();
        FWoken = true;
      }
      break;
    }
    case XCB_KEY_PRESS:
      KeyPressed(reinterpret_cast<const xcb_key_press_event_t&>(event));
      break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      const bool down = (event.response_type & 0x7F) == XCB_BUTTON_PRESS;
      FInputTime = button.time;
      EventLoop::TMouseAction action =
          down ? EventLoop::TMouseAction::Down : EventLoop::TMouseAction::Up;
      EventLoop::TMouseButton which = EventLoop::TMouseButton::mbLeft;
      switch (button.detail) {
        case 1:
          break;
        case 2:
          which = EventLoop::TMouseButton::mbMiddle;
          break;
        case 3:
          which = EventLoop::TMouseButton::mbRight;
          break;
        case 4:
        case 5:
          // The wheel is a press and a release of its own button; the press is the step.
          if (!down)
            return;
          action = button.detail == 4 ? EventLoop::TMouseAction::WheelUp
                                      : EventLoop::TMouseAction::WheelDown;
          break;
        default:
          return;
      }
      Mouse(button.event, action, which, button.event_x, button.event_y, button.state);
      break;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      Mouse(motion.event, EventLoop::TMouseAction::Move, EventLoop::TMouseButton::mbLeft,
            motion.event_x, motion.event_y, motion.state);
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      // Closing a form's window asks the application, which hides the form when it lets it
      // close, and may end its loop.
      const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
      TXWindow* window = Find(message.window);
      if (window != nullptr && message.type == FProtocols &&
          message.data.data32[0] == FDeleteWindow) {
        FBackend.Sink().CloseRequested(*window->Form);
        if (!window->Form->Showing())
          xcb_unmap_window(FConnection, window->Id);
        FWoken = true;
      }
      break;
    }
    default:
      break;  // errors of requests whose answer nobody waits for, and what is not asked for
  }
}

// A key as the keyboard's layout gives it: the keys that type nothing by their platform codes,
// and every other as the character it types, in the platform's text.
void TX11Backend::TDesktop::KeyPressed(const xcb_key_press_event_t& event) {
  FInputTime = event.time;
  // The keyboard's layout is read at the first key: a window that is only looked at never
  // waits for it at start.
  if (FKeymap == nullptr)
    ReadKeymap();
  if (FKeyState == nullptr)
    return;
  // The modifiers are the key's own; the layout is the one the server last said is in use (read
  // with the keymap, then kept from its news), which also serves layouts past the core
  // protocol's four groups.
  const xkb_layout_index_t layout =
      xkb_state_serialize_layout(FKeyState, XKB_STATE_LAYOUT_EFFECTIVE);
  xkb_state_update_mask(FKeyState, event.state & 0xFF, 0, 0, 0, 0, layout);
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(FKeyState, event.detail);
  const EventLoop::TShiftState shift = ShiftOf(event.state);
  for (const TNamedKey& named : NamedKeys) {
    if (named.Sym == sym) {
      FBackend.Sink().KeyDown(named.Key, named.Key == EventLoop::vkTab
                                             ? EventLoop::TShiftState{EventLoop::ssShift}
                                             : shift);
      FWoken = true;
      return;
    }
  }
  if (sym == XKB_KEY_Tab && (shift & EventLoop::ssShift) != 0) {
    FBackend.Sink().KeyDown(EventLoop::vkTab, EventLoop::ssShift);
    FWoken = true;
    return;
  }
  if ((sym == XKB_KEY_Return || sym == XKB_KEY_KP_Enter) && (shift & EventLoop::ssShift) != 0) {
    FBackend.Sink().KeyDown(EventLoop::vkReturn, shift);
    FWoken = true;
    return;
  }
  const char key = ByteOf(xkb_state_key_get_utf32(FKeyState, event.detail));
  // A letter with Alt (Mod1) is a menu's access key, as the terminal's Esc with a letter.
  const char upper = static_cast<char>(key & ~0x20);
  if ((shift & EventLoop::ssAlt) != 0 && upper >= 'A' && upper <= 'Z') {
    FBackend.Sink().KeyDown(static_cast<EventLoop::TKey>(upper), shift);
    FWoken = true;
    return;
  }
  if (key != 0) {
    FBackend.Sink().KeyPressed(key);
    FWoken = true;
  }
}

// The keyboard's keymap and state as the server has them now.
void TX11Backend::TDesktop::ReadKeymap() {
  if (FKeyState != nullptr)
    xkb_state_unref(FKeyState);
  if (FKeymap != nullptr)
    xkb_keymap_unref(FKeymap);
  FKeyState = nullptr;
  FKeymap =
      xkb_x11_keymap_new_from_device(FXkb, FConnection, FKeyboard, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (FKeymap != nullptr)
    FKeyState = xkb_x11_state_new_from_device(FKeymap, FConnection, FKeyboard);
}

// Another keyboard, another layout or a changed keymap: read again, where one was read, so the
// next key has it; a state that changed (a layout switched, a modifier locked) is kept.
void TX11Backend::TDesktop::KeyboardNews(const xcb_generic_event_t& event) {
  // The byte after the response type says which of XKB's events this is.
  const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
  switch (kind) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
      const auto& news = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event);
      if (news.deviceID == FKeyboard && FKeymap != nullptr &&
          (news.changed & XCB_XKB_NKN_DETAIL_KEYCODES) != 0)
        ReadKeymap();
      break;
    }
    case XCB_XKB_MAP_NOTIFY: {
      const auto& news = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
      if (news.deviceID == FKeyboard && FKeymap != nullptr)
        ReadKeymap();
      break;
    }
    case XCB_XKB_STATE_NOTIFY: {
      const auto& news = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
      if (news.deviceID == FKeyboard && FKeyState != nullptr) {
        xkb_state_update_mask(FKeyState, news.baseMods, news.latchedMods, news.lockedMods,
                              static_cast<xkb_layout_index_t>(news.baseGroup),
                              static_cast<xkb_layout_index_t>(news.latchedGroup),
                              static_cast<xkb_layout_index_t>(news.lockedGroup));
      }
      break;
    }
    default:
      break;
  }
}

void TX11Backend::TDesktop::Mouse(xcb_window_t id, EventLoop::TMouseAction action,
                                  EventLoop::TMouseButton button, int x, int y,
                                  std::uint16_t state) {
  TXWindow* window = Find(id);
  if (window == nullptr)
    return;
  EventLoop::TMouseEvent event;
  event.Action = action;
  event.Button = button;
  event.X = Down(x, FPixel);
  event.Y = Down(y, FPixel);
  event.Shift = ShiftOf(state);
  FBackend.Sink().Mouse(*window->Form, event);
  FWoken = true;
}

cairo_font_face_t* TX11Backend::TDesktop::FaceFor(const Graphics::TFontData& font) {
  TFaceKey key{DesktopFontFamily(font.Name.View()),
               font.Style.Contains(Graphics::TFontStyle::fsBold),
               font.Style.Contains(Graphics::TFontStyle::fsItalic)};
  for (const auto& [known, face] : FFaces) {
    if (known == key)
      return face;
  }
  // The face fontconfig chooses for the family and style, as its configuration substitutes
  // and with the rendering it asks for there (hinting, antialiasing).
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.Family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, key.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, key.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  cairo_ft_font_options_substitute(FFontOptions, pattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face =
      match != nullptr
          ? cairo_ft_font_face_create_for_pattern(match)
          : cairo_toy_font_face_create(
                key.Family.c_str(), key.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                key.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  if (match != nullptr)
    FcPatternDestroy(match);
  FFaces.emplace_back(std::move(key), face);
  return face;
}

TX11Backend::TDesktop::TSetText TX11Backend::TDesktop::SetText(cairo_t* cr, std::string_view text,
                                                               const Graphics::TFontData& font) {
  cairo_set_font_face(cr, FaceFor(font));
  // A negative height is the characters' own; a positive one counts the line's leading too.
  const double pixels = font.Height < 0 ? -font.Height : font.Height * 0.8;
  cairo_set_font_size(cr, std::max(pixels, 1.0) * FScale);
  cairo_set_font_options(cr, FFontOptions);
  TSetText set;
  set.Font = cairo_get_scaled_font(cr);
  cairo_scaled_font_extents(set.Font, &set.Extents);
  const std::string utf8 = Utf8Of(text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(set.Font, 0, set.Extents.ascent, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
    set.Glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
  }
  cairo_text_extents_t extents{};
  cairo_scaled_font_glyph_extents(set.Font, set.Glyphs.data(), static_cast<int>(set.Glyphs.size()),
                                  &extents);
  set.Advance = extents.x_advance;
  return set;
}

void TX11Backend::TDesktop::FillRect(const Types::TRect& rect, Graphics::TColor color) {
  if (FCairo == nullptr)
    return;
  SetSource(FCairo, color);
  cairo_rectangle(FCairo, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_fill(FCairo);
}

void TX11Backend::TDesktop::TextOut(int x, int y, std::string_view text,
                                    const Graphics::TFontData& font) {
  if (FCairo == nullptr)
    return;
  TSetText set = SetText(FCairo, text, font);
  SetSource(FCairo, font.Color);
  cairo_save(FCairo);
  cairo_translate(FCairo, x, y);
  cairo_show_glyphs(FCairo, set.Glyphs.data(), static_cast<int>(set.Glyphs.size()));
  // The lines go where the face's own tables put them, below and through the characters.
  const bool underline = font.Style.Contains(Graphics::TFontStyle::fsUnderline);
  const bool strikeOut = font.Style.Contains(Graphics::TFontStyle::fsStrikeOut);
  if ((underline || strikeOut) && set.Advance > 0) {
    double size = 0;
    double underlineAt = 0;
    double thickness = 0;
    double strikeAt = 0;
    double strikeThickness = 0;
    if (FT_Face face = cairo_ft_scaled_font_lock_face(set.Font)) {
      cairo_matrix_t matrix;
      cairo_scaled_font_get_font_matrix(set.Font, &matrix);
      size = matrix.yy;
      const double unit = size / std::max<int>(face->units_per_EM, 1);
      underlineAt = -face->underline_position * unit;
      thickness = face->underline_thickness * unit;
      if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        strikeAt = os2->yStrikeoutPosition * unit;
        strikeThickness = os2->yStrikeoutSize * unit;
      }
      cairo_ft_scaled_font_unlock_face(set.Font);
    }
    if (thickness <= 0)
      thickness = size / 14;
    if (strikeAt <= 0)
      strikeAt = set.Extents.ascent / 3;
    if (strikeThickness <= 0)
      strikeThickness = thickness;
    // The font's places are the tops of the lines; FreeType gives the underline's less half its
    // thickness.
    const double baseline = set.Extents.ascent;
    if (underline)
      cairo_rectangle(FCairo, 0, baseline + underlineAt - thickness / 2, set.Advance, thickness);
    if (strikeOut)
      cairo_rectangle(FCairo, 0, baseline - strikeAt, set.Advance, strikeThickness);
    cairo_fill(FCairo);
  }
  cairo_restore(FCairo);
}

// A line's extent: its characters' advances across, the face's ascent and descent down, each
// rounded up to whole pixels.
Types::TSize TX11Backend::TDesktop::TextExtent(std::string_view text,
                                               const Graphics::TFontData& font) {
  const TSetText set = SetText(FCairo != nullptr ? FCairo : FMeasure, text, font);
  return {static_cast<int>(std::ceil(set.Advance - 1e-6)),
          static_cast<int>(std::ceil(set.Extents.ascent + set.Extents.descent - 1e-6))};
}

// The face's ascent: the glyphs are set with their origin that far below the line's top.
int TX11Backend::TDesktop::TextAscent(const Graphics::TFontData& font) {
  const TSetText set = SetText(FCairo != nullptr ? FCairo : FMeasure, {}, font);
  return static_cast<int>(std::lround(set.Extents.ascent));
}

// The picture's pixels, 0xRRGGBB in memory order, are cairo's RGB24 as they stand; scaled, each
// pixel is a block of its own colour.
void TX11Backend::TDesktop::StretchDraw(const Types::TRect& rect,
                                        const Graphics::TBitmap& picture) {
  if (FCairo == nullptr || picture.Empty() || rect.Width() <= 0 || rect.Height() <= 0)
    return;
  std::vector<std::uint32_t> pixels(picture.Pixels().begin(), picture.Pixels().end());
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, picture.Width(),
      picture.Height(), picture.Width() * 4);
  cairo_save(FCairo);
  cairo_rectangle(FCairo, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_clip(FCairo);
  cairo_translate(FCairo, rect.Left, rect.Top);
  cairo_scale(FCairo, static_cast<double>(rect.Width()) / picture.Width(),
              static_cast<double>(rect.Height()) / picture.Height());
  cairo_set_source_surface(FCairo, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(FCairo), CAIRO_FILTER_NEAREST);
  cairo_paint(FCairo);
  cairo_restore(FCairo);
  cairo_surface_destroy(image);
}

TX11Backend::TX11Backend(const char* display)
    : FDesktop(std::make_unique<TDesktop>(*this, display)) {}

TX11Backend::~TX11Backend() = default;

Graphics::TSurface& TX11Backend::Screen() {
  return *FDesktop;
}

// A control draws on its form's back buffer, kept inside its own bounds.
Graphics::TSurface& TX11Backend::BeginPaint(const Controls::TControl& control) {
  const Controls::TWinControl* form = Controls::TopLevelWindow(control);
  if (form == nullptr)
    throw System::EInvalidOperation("A control is painted only on a form");
  TDesktop& desktop = *FDesktop;
  if (desktop.FLost)
    return desktop;
  TXWindow& window = desktop.WindowFor(*form);
  if (&control == form) {
    const TPlacing placing(desktop.FPlacing);
    desktop.Retitle(window);
    desktop.Place(window);
  }
  desktop.FCurrent = &window;
  desktop.FCairo = cairo_create(window.Surface);
  const Types::TRect bounds = control.ShownRect();
  cairo_rectangle(desktop.FCairo, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  cairo_clip(desktop.FCairo);
  return desktop;
}

// What the paint drew goes from the back buffer to the window, its own area and no more.
void TX11Backend::EndPaint(const Controls::TControl& control) {
  TDesktop& desktop = *FDesktop;
  TXWindow* window = desktop.FCurrent;
  desktop.FCurrent = nullptr;
  if (window == nullptr)
    return;
  cairo_destroy(desktop.FCairo);
  desktop.FCairo = nullptr;
  const Types::TRect now = control.ShownRect();
  desktop.Copy(*window, now);
  desktop.FPainted.Painted(control, now);
}

void TX11Backend::Forget(const Controls::TControl& control) {
  FDesktop->FPainted.Forget(control);
  auto found = FDesktop->FWindows.find(&control);
  if (found != FDesktop->FWindows.end()) {
    FDesktop->Drop(*found->second);
    FDesktop->FWindows.erase(found);
  }
}

void TX11Backend::Wait(std::optional<std::int64_t> deadline) {
  FDesktop->Wait(deadline);
}

// The window manager's frame, in the form's pixels, each side covered whole; a form's place is
// that of its frame's corner, which the window manager keeps where it can.
Types::TRect TX11Backend::WindowFrame() const {
  const Types::TRect frame = FDesktop->Frame();
  const int pixel = FDesktop->FPixel;
  return {Up(frame.Left, pixel), Up(frame.Top, pixel), Up(frame.Right, pixel),
          Up(frame.Bottom, pixel)};
}

// The room for windows is the work area, whose corner is where a form placed at 0, 0 goes.
Controls::TScreenMetrics TX11Backend::Metrics() const {
  const int pixel = FDesktop->FPixel;
  const Types::TRect work = FDesktop->WorkArea();
  return {{work.Width() / pixel, work.Height() / pixel}, {1, 1}};
}

void TX11Backend::ActiveWindowChanged(const Controls::TWinControl* form) {
  FDesktop->FActive = form;
  if (form == nullptr || FDesktop->FLost)
    return;
  auto found = FDesktop->FWindows.find(form);
  if (found != FDesktop->FWindows.end())
    FDesktop->Focus(*found->second);
}

bool TX11Backend::SetClipboardText(std::string_view text) {
  if (FDesktop->FLost)
    return false;
  return FDesktop->Clipboard().Set(text, FDesktop->FInputTime);
}

void TX11Backend::ReadClipboardText(TClipboardReader reader) {
  if (FDesktop->FLost) {
    reader(std::nullopt);
    return;
  }
  FDesktop->Clipboard().Read(std::move(reader), FDesktop->FInputTime);
}

std::string TX11Backend::ClipboardFault() const {
  if (FDesktop->FLost)
    return *FDesktop->FLost;
  return FDesktop->FClipboard ? FDesktop->FClipboard->Fault() : std::string();
}

int TX11Backend::QuitSignal() const {
  return FDesktop->FQuitSignal;
}

std::uint32_t TX11Backend::WindowOf(const Controls::TWinControl& form) const {
  auto found = FDesktop->FWindows.find(&form);
  return found == FDesktop->FWindows.end() ? 0 : found->second->Id;
}

void TX11Backend::Sync() {
  if (FDesktop->FLost)
    return;
  std::free(xcb_get_input_focus_reply(FDesktop->FConnection,
                                      xcb_get_input_focus(FDesktop->FConnection), nullptr));
  FDesktop->DispatchQueued();
  FDesktop->CheckConnection();
}

std::vector<Types::TRect> TX11Backend::TakeCopied() {
  return std::exchange(FDesktop->FCopied, {});
}

std::optional<std::string> TX11Backend::ConnectionLost() const {
  return FDesktop->FLost;
}

std::string DesktopFontFamily(std::string_view name) {
  for (const TFamilyOf& family : ClassicFamilies) {
    if (SameName(family.Classic, name))
      return std::string(family.Installed);
  }
  return std::string(name);
}

}  // namespace Backends

// The module's one entry, which DesktopWindows looks up by its name (DesktopModule.hpp).
extern "C" Backends::TDesktopBackend* HorolanOpenDesktopWindows() {
  return new Backends::TX11Backend();
}
