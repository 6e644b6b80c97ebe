/*
 * Runs the frame program as a separate process on a real X11 desktop and checks it from outside.
 * Clicks go through xdotool, and the results are read from window properties and from the lines
 * the program prints. The window manager and the program act in their own time, so most steps poll
 * until the expected state shows before the next one starts. The order matters: the window is
 * minimised, brought back, maximised from outside and then restored by its own button.
 */
#include <gtest/gtest.h>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <functional>

#include <xcb/xcb.h>

#include <test_support/desktop_program.h>

namespace meridale {
namespace {

QString xprop(const QString& window, const QString& property) {
  return testing::runTool("xprop", {"-id", window, property});
}

QRect geometry(const QString& window) {
  // "Position: 10,10 (screen: 0)" and "Geometry: 360x700"
  const QString out = testing::runTool("xdotool", {"getwindowgeometry", window});
  // Takes the text from after the name up to the next space or newline, then splits it: "Geometry:
  // 360x700" gives "360" and "700". Empty tool output ends as a zero rectangle, so a polling
  // caller just tries again.
  const auto field = [&out](const QString& name, QChar separator) {
    const qsizetype at = out.indexOf(name) + name.size();
    const qsizetype end = out.indexOf(QRegularExpression("[ \\n]"), at);
    return out.mid(at, end < 0 ? -1 : end - at).split(separator);
  };
  const QStringList xy = field("Position: ", ',');
  const QStringList wh = field("Geometry: ", 'x');
  return {xy.value(0).toInt(), xy.value(1).toInt(), wh.value(0).toInt(), wh.value(1).toInt()};
}

void click(QPoint at) {
  testing::runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                               "sleep", "0.3", "click", "1"});
}

// What a pager or a keyboard shortcut of the window manager does: asks it to maximise.
void windowManagerMaximizes(const QString& window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(connection));
  // The 0 lets the server create the atom if it doesn't exist yet. The reply is allocated by xcb
  // and must be freed here; a failed request yields XCB_ATOM_NONE.
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return value;
  };
  // The message names the window but is sent to the root window with the substructure masks,
  // because that is where a window manager receives state requests.
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window.toUInt();
  event.type = atom("_NET_WM_STATE");
  event.data.data32[0] = 1;  // add
  // Both directions travel in one message, so the window is maximised in one step rather than
  // first in height and then in width.
  event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  event.data.data32[3] = 1;  // from an application
  // Checked, so the server has taken the event before the connection goes: a request still in
  // flight when the client disconnects can be dropped with it.
  xcb_generic_error_t* error =
      xcb_request_check(connection, xcb_send_event_checked(connection, 0, screen->root,
                                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                           reinterpret_cast<const char*>(&event)));
  // The streamed text is evaluated only when the check fails, so error is not null where it is
  // dereferenced.
  EXPECT_EQ(error, nullptr) << "the server refused the event: " << int(error->error_code);
  free(error);
  xcb_disconnect(connection);
}

// Sleeps 100 ms after each failed try, so the default of 100 tries waits about 10 seconds plus the
// time spent in the checks.
bool eventually(const std::function<bool()>& holds, int tries = 100) {
  for (int i = 0; i < tries; ++i) {
    if (holds()) return true;
    QTest::qSleep(100);
  }
  return false;
}

TEST(FrameDesktopTest, TheCaptionButtonsDriveTheRealWindow) {
  testing::DesktopProgram program(MERIDALE_FRAME_WINDOW_PROGRAM, {});
  const QString window = program.waitFor("window ");
  ASSERT_FALSE(window.isEmpty());
  // The page's title reaches the task switchers.
  EXPECT_TRUE(eventually([&] { return xprop(window, "_NET_WM_NAME").contains("Meridale | Home"); }))
      << xprop(window, "_NET_WM_NAME").toStdString();

  QRect frame;
  ASSERT_TRUE(eventually([&] {
    frame = geometry(window);
    return frame.width() == 360;
  }));
  // QRect::right() is x + width - 1, so the 1 gives the true edge. With x = 10 and width 360 the
  // edge is 370, and the click lands at 370 - 138 + 23 = 255. The middle button below uses 92,
  // which is 46 further right.
  const QPoint minimize(frame.right() + 1 - 138 + 23, frame.top() + 16);
  click(minimize);
  EXPECT_TRUE(eventually([&] { return xprop(window, "WM_STATE").contains("Iconic"); }))
      << xprop(window, "WM_STATE").toStdString();

  testing::runTool("xdotool", {"windowactivate", window});
  ASSERT_TRUE(eventually([&] { return xprop(window, "WM_STATE").contains("Normal"); }));
  // The request comes from outside the program, so the "maximized 1" line shows that the caption
  // row follows changes it did not start.
  windowManagerMaximizes(window);
  ASSERT_TRUE(eventually([&] { return xprop(window, "_NET_WM_STATE").contains("MAXIMIZED"); }))
      << xprop(window, "_NET_WM_STATE").toStdString() << xprop(window, "WM_STATE").toStdString();
  EXPECT_EQ(program.waitFor("maximized "), "1");
  // The state property can change before the window has its new size, and a click worked out from
  // the old width would miss the button.
  ASSERT_TRUE(eventually([&] { return geometry(window).width() > 360; }));
  // Maximised, the middle button (now restore) sits at the new right edge.
  frame = geometry(window);
  click(QPoint(frame.right() + 1 - 92 + 23, frame.top() + 16));
  EXPECT_EQ(program.waitFor("maximized "), "0");
  EXPECT_TRUE(eventually([&] { return !xprop(window, "_NET_WM_STATE").contains("MAXIMIZED"); }))
      << xprop(window, "_NET_WM_STATE").toStdString();
}

}  // namespace
}  // namespace meridale
