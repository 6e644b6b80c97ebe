#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <l10n/app_locale.h>
#include <services/timer_source.h>

class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QQuickItem;

namespace meridale {

// A picture of a view: PNG bytes and the picture's size in pixels.
struct RenderedImage {
  QByteArray png;
  QSizeF size;
};

// What the rendered view sees of its screen, as the context property "renderMedia" (size,
// devicePixelRatio, textScaleFactor). Without a calling screen: size zero, pixel ratio 3, text
// scale 1.
struct RenderMedia {
  QSizeF size;
  double devicePixelRatio = 3;
  double textScaleFactor = 1;

  QVariantMap toVariant() const;
  // The calling item's window; the defaults when it has none.
  static RenderMedia of(const QQuickItem* context);
};

// Why a render failed.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One view rendered into a picture in a private render tree of its own: never shown, never
// touching the window's tree, with the engine (theme, locale, translations) of the calling item.
// The view is laid out at its own size; one narrower than the minimum width is scaled up to fill
// it (its height in proportion), a wider one keeps its width; the picture has one pixel per
// logical pixel of that scaled box. Painting happens at the scale, so text and painted items are
// drawn sharp rather than enlarged.
//
// Works on the software scene graph (any platform, offscreen included) and on OpenGL; other
// graphics APIs fail with a RenderError.
class OffscreenRender {
 public:
  static constexpr double kMinWidth = 1024;

  // The private tree over `engine`; the view is built in a context under `parentContext` (the
  // engine's root context when none) that also holds "renderMedia".
  OffscreenRender(QQmlEngine& engine, RenderMedia media, QQmlContext* parentContext = nullptr);
  ~OffscreenRender();
  OffscreenRender(const OffscreenRender&) = delete;
  OffscreenRender& operator=(const OffscreenRender&) = delete;

  // The language of the view: a localisation scope of the application's delegates over it, so
  // its texts, digits and dates are those of the calling page. Set it before `build`.
  void setLocale(const AppLocale& locale);

  // Builds the view from the component with `properties` set at creation. Throws RenderError
  // when the component has errors or makes no item.
  void build(QQmlComponent& view, const QVariantMap& properties = {});
  // Lays out (polishes) and paints the built view; the picture as described above.
  // Throws RenderError when there is no view, it has no size, or the graphics API fails.
  QImage paint();

  // The built view, for tests and callers that adjust it before painting.
  QQuickItem* view() const;

  // The picture's size for a view of `logical` size: at least kMinWidth wide, the same shape.
  static QSize imageSizeFor(QSizeF logical);

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

struct WidgetRenderOptions {
  std::shared_ptr<TimerSource> timers = TimerSource::qt();
  // Pictures and late bindings arrive meanwhile.
  std::chrono::milliseconds settle{1000};
  // The picture's language; the calling item's scope when not given.
  std::optional<AppLocale> locale;
};

// The share picture of a card: `createImageFromWidget` builds the view off screen, waits
// `settle`, builds again, paints and encodes a PNG.
class WidgetRenderer {
 public:
  using Options = WidgetRenderOptions;

  // Never throws: any failure writes "Error: " and "Stack Trace: " lines to the console and
  // gives none. The calling item may go away meanwhile (none then).
  static QCoro::Task<std::optional<RenderedImage>> createImageFromWidget(
      QQmlComponent* view, QQuickItem* context, QVariantMap properties = {}, Options options = {});

  // PNG bytes of a picture; throws RenderError when encoding fails.
  static QByteArray encodePng(const QImage& image);
};

}  // namespace meridale
