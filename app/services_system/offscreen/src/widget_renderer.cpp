/*
 * Renders a QML view into a PNG without showing it. A private window driven by a render control
 * holds the view: `build` creates the item, `paint` settles its size, picks a scale and draws one
 * frame into an image (software scene graph) or an OpenGL texture that is then read back.
 * `createImageFromWidget` is the coroutine over both: it builds, waits, checks that the caller
 * still exists, paints and encodes, and turns an exception into a log entry and an empty result.
 * The locale goes in before `build`, because the language scope becomes the view's parent there.
 */
#include "offscreen/widget_renderer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QtMath>

#include <png_writer/png_writer.h>
#include <zlib.h>

#include <l10n/localization_scope.h>
#include <l10n/localizations_delegate.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

QVariantMap RenderMedia::toVariant() const {
  return {{QStringLiteral("size"), size},
          {QStringLiteral("devicePixelRatio"), devicePixelRatio},
          {QStringLiteral("textScaleFactor"), textScaleFactor}};
}

// Size and pixel ratio come from the window; the text scale keeps its default of 1. An item
// outside any window gives the same defaults as no item.
RenderMedia RenderMedia::of(const QQuickItem* context) {
  RenderMedia media;
  if (context == nullptr || context->window() == nullptr) return media;
  const QQuickWindow* window = context->window();
  media.size = window->size();
  media.devicePixelRatio = window->devicePixelRatio();
  return media;
}

namespace {

// Chooses the paint path. Any other backend goes to `paintOpenGl`, where `startOpenGl` checks the
// graphics API.
bool softwareSceneGraph() {
  return QQuickWindow::sceneGraphBackend().compare(QLatin1String("software"),
                                                   Qt::CaseInsensitive) == 0;
}

}  // namespace

struct OffscreenRender::Private {
  explicit Private(QQmlEngine& e) : engine(&e) {}

  // The view goes before the context its bindings run in. The context is a child of the engine, so
  // if the engine went first the pointer is already null and the delete does nothing.
  ~Private() {
    view.reset();
    delete context.data();
    // A texture can be deleted only while its context is current. After software painting
    // `texture` is still 0 and this is skipped.
    if (texture != 0 && gl && gl->makeCurrent(surface.get())) {
      gl->functions()->glDeleteTextures(1, &texture);
    }
  }

  QPointer<QQmlEngine> engine;
  // The OpenGL resources outlive the render control, which releases its own on them.
  std::unique_ptr<QOpenGLContext> gl;
  std::unique_ptr<QOffscreenSurface> surface;
  GLuint texture = 0;
  // The size `texture` was allocated with, so that a repeated paint of the same size can reuse it.
  QSize textureSize;
  QQuickRenderControl control;
  // Takes the address of `control`, which therefore has to be declared first.
  QQuickWindow window{&control};
  // Owned by the engine too, so it never outlives it.
  QPointer<QQmlContext> context;
  // The object parent of the view (gone after it).
  std::unique_ptr<LocalizationScope> scope;
  // Must be deleted before `scope`: as the object parent, the scope would otherwise delete the
  // item and leave this pointer dangling.
  std::unique_ptr<QQuickItem> view;

  void startOpenGl();
  QImage paintOpenGl(QSize pixels, double scale);
  QImage paintSoftware(QSize pixels, double scale);
  void renderFrame();
};

OffscreenRender::OffscreenRender(QQmlEngine& engine, RenderMedia media, QQmlContext* parentContext)
    : d_(std::make_unique<Private>(engine)) {
  // The clear colour: what the view leaves unpainted ends up with alpha 0.
  d_->window.setColor(Qt::transparent);
  // A context of another engine is passed over in favour of this engine's root context.
  QQmlContext* parent = parentContext != nullptr && parentContext->engine() == &engine
                            ? parentContext
                            : engine.rootContext();
  d_->context = new QQmlContext(parent, &engine);
  d_->context->setContextProperty(QStringLiteral("renderMedia"), media.toVariant());
}

OffscreenRender::~OffscreenRender() = default;

// Null until a build succeeds, and again after a build that failed once the earlier view was
// dropped.
QQuickItem* OffscreenRender::view() const {
  return d_->view.get();
}

void OffscreenRender::setLocale(const AppLocale& locale) {
  if (!d_->scope) d_->scope = std::make_unique<LocalizationScope>(appLocalizationsDelegates());
  d_->scope->setLocale(locale);
}

void OffscreenRender::build(QQmlComponent& view, const QVariantMap& properties) {
  if (!d_->engine || !d_->context) throw RenderError("The engine is gone");
  if (view.isLoading()) throw RenderError("The view is still loading");
  if (view.isError()) throw RenderError(view.errorString().trimmed().toStdString());
  // The earlier view is dropped only now, so a component refused by the checks above leaves it in
  // place.
  d_->view.reset();
  // Made under the scope, so the view finds its language while it is built.
  QObject* made = view.beginCreate(d_->context);
  if (made != nullptr) {
    if (d_->scope) made->setParent(d_->scope.get());
    // Set between the two halves of creation, so the values are in place before the component
    // completes.
    view.setInitialProperties(made, properties);
    view.completeCreate();
  }
  if (made == nullptr) {
    throw RenderError("The view could not be built: " + view.errorString().trimmed().toStdString());
  }
  auto* item = qobject_cast<QQuickItem*>(made);
  if (item == nullptr) {
    // Nothing owns the object yet in the sense of `d_->view`, so it is deleted by hand before the
    // throw.
    delete made;
    throw RenderError("The view is not an item");
  }
  // `d_->view` deletes the item; without this the QML engine's garbage collector could claim it as
  // well.
  QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
  // The visual parent, which puts the item in the window's scene; the object parent set above
  // stays as it is.
  item->setParentItem(d_->window.contentItem());
  d_->view.reset(item);
}

// Needs a width above zero, which `paint` checks first. A 360 × 500 view becomes 1024 wide and 500
// * 1024 / 360 = 1422.2 high, rounded up to 1423.
QSize OffscreenRender::imageSizeFor(QSizeF logical) {
  const double width = std::max(kMinWidth, logical.width());
  const double height = logical.height() * width / logical.width();
  // The small subtraction keeps floating-point noise from adding a row or column: 512.0000000001
  // stays 512 instead of becoming 513.
  return {qCeil(width - 1e-9), qCeil(height - 1e-9)};
}

QImage OffscreenRender::paint() {
  QQuickItem* view = d_->view.get();
  if (view == nullptr) throw RenderError("Nothing was built");
  // Layout first: sizes that come from polishing (positioners, text) settle here.
  d_->control.polishItems();
  // Each side falls back to its implicit size on its own, so a view with a set width and a
  // content-driven height works.
  QSizeF logical(view->width(), view->height());
  if (logical.width() <= 0) logical.setWidth(view->implicitWidth());
  if (logical.height() <= 0) logical.setHeight(view->implicitHeight());
  if (logical.width() <= 0 || logical.height() <= 0) throw RenderError("The view has no size");
  // Makes a size taken from the implicit one explicit, so the item fills exactly the box the
  // picture is computed from.
  view->setSize(logical);
  const QSize pixels = imageSizeFor(logical);
  // For a 360 wide view this is 1024 / 360 = 2.84; for 1200 it is 1.
  const double scale = pixels.width() / logical.width();
  d_->window.resize(QSize(qCeil(logical.width()), qCeil(logical.height())));
  d_->window.contentItem()->setSize(logical);
  QImage image =
      softwareSceneGraph() ? d_->paintSoftware(pixels, scale) : d_->paintOpenGl(pixels, scale);
  // The software path left the scale here as the ratio. Reset to 1, the image's logical size
  // equals its pixels.
  image.setDevicePixelRatio(1);
  return image;
}

// Polishes again because `paint` resized the view after its own polish. The render control needs
// the remaining calls in this order.
void OffscreenRender::Private::renderFrame() {
  control.polishItems();
  control.beginFrame();
  control.sync();
  control.render();
  control.endFrame();
}

QImage OffscreenRender::Private::paintSoftware(QSize pixels, double scale) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw RenderError("No memory for a picture of this size");
  // A new QImage holds uninitialised memory.
  image.fill(Qt::transparent);
  // The painter scales by the device's ratio; the scene graph sizes its textures by the target's.
  image.setDevicePixelRatio(scale);
  QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&image);
  target.setDevicePixelRatio(scale);
  window.setRenderTarget(target);
  renderFrame();
  // The target points at the local `image`, so the window must let go of it before this returns.
  window.setRenderTarget(QQuickRenderTarget());
  return image;
}

// Sets up the context on the first OpenGL paint; later paints of the same render reuse it.
void OffscreenRender::Private::startOpenGl() {
  if (gl) return;
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
    throw RenderError("Off-screen pictures need the software scene graph or OpenGL");
  }
  gl = std::make_unique<QOpenGLContext>();
  if (!gl->create()) throw RenderError("No OpenGL context");
  surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(gl->format());
  surface->create();
  if (!gl->makeCurrent(surface.get())) throw RenderError("The OpenGL context cannot be used");
  // The device has to be handed over before `initialize`, otherwise the scene graph would create a
  // context of its own and could not draw into our texture.
  window.setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(gl.get()));
  if (!control.initialize()) throw RenderError("The scene graph did not start on OpenGL");
}

QImage OffscreenRender::Private::paintOpenGl(QSize pixels, double scale) {
  startOpenGl();
  // Other code on this thread may have made its own context current since the last paint.
  if (!gl->makeCurrent(surface.get())) throw RenderError("The OpenGL context cannot be used");
  QOpenGLFunctions* f = gl->functions();
  GLint maxSize = 0;
  f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (pixels.width() > maxSize || pixels.height() > maxSize) {
    throw RenderError("The picture is larger than OpenGL can draw");
  }
  // A texture of the right size is kept; the new frame clears and overwrites it.
  if (texture == 0 || textureSize != pixels) {
    if (texture != 0) f->glDeleteTextures(1, &texture);
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width(), pixels.height(), 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, nullptr);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    textureSize = pixels;
  }
  QQuickRenderTarget target = QQuickRenderTarget::fromOpenGLTexture(texture, pixels);
  target.setDevicePixelRatio(scale);
  window.setRenderTarget(target);
  renderFrame();
  window.setRenderTarget(QQuickRenderTarget());

  // Rendering may leave another context current, and the read-back below needs ours.
  if (!gl->makeCurrent(surface.get())) throw RenderError("The OpenGL context cannot be used");
  GLuint framebuffer = 0;
  f->glGenFramebuffers(1, &framebuffer);
  f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // Four bytes a pixel in RGBA order, matching the `glReadPixels` call; rows of that width need no
  // padding under OpenGL's default alignment of four.
  QImage image(pixels, QImage::Format_RGBA8888_Premultiplied);
  const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete && !image.isNull()) {
    f->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  }
  // Cleaned up before the check below, so a failed read-back leaks no framebuffer.
  f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
  f->glDeleteFramebuffers(1, &framebuffer);
  if (!complete || image.isNull()) throw RenderError("The picture could not be read back");
  // OpenGL's rows run bottom-up.
  return image.mirrored().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

// Without a transparent pixel the file needs no alpha channel: three bytes a pixel, not four.
bool opaque(const QImage& argb) {
  // Reads the rows as QRgb, so the image must be ARGB32. Stops at the first pixel that isn't fully
  // opaque.
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 255) return false;
    }
  }
  return true;
}

}  // namespace

// Through libpng itself: the picture is mailed and posted, so zlib's best level with libpng's
// per-row choice of filter (a card is flat colour, gradients and text, a few hundred kB at most;
// Qt's writer left it almost unpacked).
QByteArray WidgetRenderer::encodePng(const QImage& image) {
  // PNG stores colours that are not multiplied by alpha, while the painted image is premultiplied.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  try {
    return writePng(argb, !opaque(argb), PngFilters::all, Z_BEST_COMPRESSION);
  } catch (const std::runtime_error&) {
    throw RenderError("PNG encoding failed");
  }
}

QCoro::Task<std::optional<RenderedImage>> WidgetRenderer::createImageFromWidget(
    QQmlComponent* view, QQuickItem* context, QVariantMap properties, Options options) {
  // Guarded pointers taken before the first suspension: the raw ones may dangle after the wait.
  QPointer<QQmlComponent> component(view);
  QPointer<QQuickItem> caller(context);
  // Tells a caller that has gone from one that was never given; both leave `caller` null.
  const bool hadCaller = context != nullptr;
  // Names the stage in progress for the log entry in the catch block.
  const char* step = "start";
  try {
    if (!component || component->engine() == nullptr) throw RenderError("No view to render");
    QQmlEngine* engine = component->engine();
    QPointer<QQmlContext> callerContext(caller ? qmlContext(caller) : nullptr);
    step = "build";
    auto render =
        std::make_unique<OffscreenRender>(*engine, RenderMedia::of(caller), callerContext);
    // The explicit locale wins, then that of the caller's scope; with neither, the view gets no
    // scope of its own.
    const LocalizationScope* callerScope = caller ? LocalizationScope::of(caller) : nullptr;
    if (options.locale) {
      render->setLocale(*options.locale);
    } else if (callerScope != nullptr && callerScope->locale()) {
      render->setLocale(*callerScope->locale());
    }
    render->build(*component, properties);
    if (options.settle.count() > 0) {
      step = "wait";
      co_await options.timers->delay(options.settle);
    }
    // Checked while `step` still names the previous stage, so a caller lost during the delay is
    // logged under "wait".
    if (hadCaller && (!caller || !callerContext)) throw RenderError("The calling view is gone");
    step = "paint";
    const QImage image = render->paint();
    // Frees the private tree and its graphics resources before the slow compression.
    render.reset();
    step = "encode";
    RenderedImage result{encodePng(image), QSizeF(image.size())};
    co_return result;
  } catch (...) {
    TazelLogger::error<WidgetRenderer>("A view could not be rendered off screen",
                                       {.error = LogError::of(std::current_exception()),
                                        .stackTrace = StackTrace::current(),
                                        .data = Json{{"step", step}},
                                        .method = "createImageFromWidget"});
  }
  co_return std::nullopt;
}

}  // namespace meridale
