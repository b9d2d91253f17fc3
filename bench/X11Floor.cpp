// The floor of a window's start-up: the least a program does to show one string in an X window,
// with xcb and cairo alone. It opens one window at the screen's top left, draws the string as
// `designer run` draws the example's label (black, 11 pixels, at 8, 8), and waits to be killed.
#include <cairo-xcb.h>
#include <cairo.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "x11_floor: no X display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0 && !visual;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == screen->root_visual)
        visual = visuals.data;
    }
  }
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t values[] = {0xC0C0C0, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 320, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  cairo_surface_t* surface = cairo_xcb_surface_create(connection, window, visual, 320, 80);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const bool exposed = (event->response_type & 0x7F) == XCB_EXPOSE;
    std::free(event);
    if (!exposed)
      continue;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, 8, 18);
    cairo_show_text(cr, "5 March, 2027  02:07 pm");
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    xcb_flush(connection);
  }
  return 0;
}
