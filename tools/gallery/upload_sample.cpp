/*
 * Opens the upload sheet and brings it to a chosen phase by sending at most one made-up progress
 * snapshot. The phase also picks the follow-up given to the sheet's state: one that suspends, one
 * that throws or one that completes with a link. Suspended follow-ups are kept in held_ and
 * resumed by the destructor, so they can run to their end.
 */
#include "upload_sample.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>

#include <l10n/locale_lookup.h>

#include "sheets/bottom_sheet_host.h"
#include "sheets/sheets.h"
#include "themes/theme_object.h"
#include "upload/loading_task_sheet_state.h"

namespace meridale {
namespace {

class SampleUpload final : public UploadProgress {
 public:
  using UploadProgress::UploadProgress;
  bool cancel() override { return false; }
  void send(TaskState state, std::int64_t sent, std::int64_t total) {
    emit snapshotEvent(TaskSnapshot{.state = state, .bytesTransferred = sent, .totalBytes = total});
  }
};

QByteArray samplePicture() {
  // A new QImage holds undefined pixels; the gradient fill below covers the whole picture before
  // anything else is drawn.
  QImage image(160, 160, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 160);
  sky.setColorAt(0, QColor(0x1d, 0x3b, 0x72));
  sky.setColorAt(0.6, QColor(0xf2, 0x9e, 0x4c));
  sky.setColorAt(1, QColor(0xf7, 0xd0, 0x8a));
  painter.fillRect(image.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xff, 0xe6, 0x9a));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(80, 104), 26, 26);
  painter.setBrush(QColor(0x24, 0x2a, 0x3a));
  painter.drawRect(0, 118, 160, 42);
  // The painter has to let go of the image before it is encoded.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

}  // namespace

UploadSample::~UploadSample() {
  // Each handle was suspended in Hold; resuming it lets the coroutine return its empty QVariant
  // and finish.
  for (std::coroutine_handle<> follow : held_) follow.resume();
}

void UploadSample::show(QQuickItem* host, const QString& phase, bool dark) {
  auto* sheetHost = qobject_cast<BottomSheetHost*>(host);
  QQmlEngine* engine = host ? qmlEngine(host) : nullptr;
  if (sheetHost == nullptr || engine == nullptr) return;
  auto upload = std::make_shared<SampleUpload>();
  LoadingTaskSheetState::OnComplete onComplete;
  if (phase == u"finishing") {
    // Waits until the gallery closes, so the sheet stays in its finishing state.
    struct Hold {
      std::vector<std::coroutine_handle<>>* held;
      bool await_ready() const { return false; }
      // Returning void keeps the coroutine suspended until the stored handle is resumed, which the
      // destructor does.
      void await_suspend(std::coroutine_handle<> follow) { held->push_back(follow); }
      void await_resume() const {}
    };
    onComplete = [held = &held_](ResultCompleter&) -> QCoro::Task<QVariant> {
      co_await Hold{held};
      co_return QVariant();
    };
  } else if (phase == u"followUpFailed") {
    // The co_return after the throw is not reached, but it makes the lambda a coroutine, so the
    // exception is kept in the task instead of leaving the call itself.
    onComplete = [](ResultCompleter&) -> QCoro::Task<QVariant> {
      throw std::runtime_error("The download link could not be fetched.");
      co_return QVariant();
    };
  } else {
    onComplete = [](ResultCompleter& completer) -> QCoro::Task<QVariant> {
      completer.complete(QStringLiteral("https://example.com/picture.png"));
      co_return QVariant();
    };
  }
  auto* state = new LoadingTaskSheetState(upload, samplePicture(), onComplete,
                                          lookupAppLocalizationsFor(AppLocale("en")));
  // C++ decides when the state dies, so the QML engine must not garbage-collect it.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  auto* component = new QQmlComponent(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/LoadingTaskBottomSheet.qml")), state);
  ThemeObject* theme = ThemeObject::of(engine);
  BottomSheetOptions options;
  options.barrierDismissible = false;
  options.draggable = false;
  BottomSheetRoute* shown = sheetHost->push(
      component, options,
      {{"sheetState", QVariant::fromValue(state)},
       {"colors", QVariant::fromValue(dark ? theme->darkColors() : theme->lightColors())},
       {"themeMode", dark ? 2 : 1}});
  // The state has no parent yet, so it is deleted by hand here; the component is its child and
  // goes with it.
  if (shown == nullptr) {
    delete state;
    return;
  }
  // From here the shown sheet owns the state, and through it the component and the second route
  // made below.
  state->setParent(shown);
  // The state follows a stand-in sheet of its own, so that a finished follow-up closes that one
  // and the shown sheet stays up in the state it reached.
  auto* standIn = new BottomSheetRoute(component, options, &FrameScheduler::shared(), state);
  state->attach(standIn);
  shown->jumpOpen();

  // The unfinished phases stop at 620 of 1000 bytes, or 62 percent. For "none" no snapshot is sent
  // at all.
  if (phase == u"running") upload->send(TaskState::running, 620, 1000);
  if (phase == u"paused") upload->send(TaskState::paused, 620, 1000);
  if (phase == u"canceled") upload->send(TaskState::canceled, 620, 1000);
  if (phase == u"error") upload->send(TaskState::error, 620, 1000);
  // These three send the same snapshot; what sets them apart is the follow-up picked above.
  if (phase == u"finishing" || phase == u"followUpFailed" || phase == u"succeeded") {
    upload->send(TaskState::success, 1000, 1000);
  }
}

}  // namespace meridale
