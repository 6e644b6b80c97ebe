/*
 * Writes "dark" or "light" into a text property of an X11 window, over the connection Qt already
 * holds. When the platform, the native window, the connection or an atom is lacking, the call
 * returns quietly and leaves the property alone, so the window has to be created beforehand for
 * the call to take effect.
 */
#include "host/frame_theme.h"

#include <xcb/xcb.h>

#include <qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace meridale {

void applyFrameTheme(QWindow& window, bool dark) {
  // Only the X11 platform paints frames from this hint. The offscreen one offers the X11
  // interface even so, without a usable connection behind it.
  if (QGuiApplication::platformName() != u"xcb") {
    return;
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Without a handle, winId() further down would create the native window as a side effect.
  if (x11 == nullptr || window.handle() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
    return;
  }
  // Waits for the server's answer. The 0 lets the server create an atom it does not know yet; a
  // failed request gives no reply and ends as XCB_ATOM_NONE.
  const auto intern = [connection](const char* name) -> xcb_atom_t {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  };
  const xcb_atom_t variant = intern("_GTK_THEME_VARIANT");
  const xcb_atom_t utf8 = intern("UTF8_STRING");
  if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
    return;
  }
  const char* value = dark ? "dark" : "light";
  // Replacing keeps only the latest choice. The length counts units of 8 bits without the closing
  // null: 4 for "dark", 5 for "light".
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      variant, utf8, 8, static_cast<uint32_t>(std::strlen(value)), value);
  // xcb only queues the change; unflushed, it could sit in the buffer until something else is
  // sent.
  xcb_flush(connection);
}

}  // namespace meridale
