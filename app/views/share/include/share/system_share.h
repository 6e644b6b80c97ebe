#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace meridale {

// What is handed to the system's share: a text (may be empty), a subject and, for a picture,
// its PNG bytes with the name it is offered under.
struct ShareRequest {
  QString text;
  QString subject;
  QByteArray png;
  QString fileName;
};

// The system's share sheet. Its errors are not caught here: they end the share.
class SystemShare {
 public:
  virtual ~SystemShare() = default;
  // Completes once the share has ended, given up included; true when the text was put on the
  // clipboard (the user is told so).
  virtual QCoro::Task<bool> share(ShareRequest request) = 0;

  // The one in use: the desktop's unless another was set (null sets the desktop's again).
  static std::shared_ptr<SystemShare> current();
  static void setCurrent(std::shared_ptr<SystemShare> share);
};

// A desktop has no share sheet: a picture is saved where the user picks in a save dialog, and
// the text goes to the clipboard.
class DesktopShare final : public SystemShare {
 public:
  // The chosen path for the suggested file name; empty when the user gave up.
  using AskPath = std::function<QCoro::Task<QString>(QString suggestedName)>;
  // Without `askPath`, the system's save dialog in the user's pictures folder, over the window
  // that has the focus.
  explicit DesktopShare(AskPath askPath = {});
  // Throws std::runtime_error when the picture cannot be written.
  QCoro::Task<bool> share(ShareRequest request) override;

 private:
  AskPath askPath_;
};

}  // namespace meridale
