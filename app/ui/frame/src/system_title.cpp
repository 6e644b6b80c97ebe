/*
 * Carries titles from setSystemTitle to the listeners of one process-wide channel, and builds the
 * label for a title. Delivery is queued: add posts one call per live listener, which runs later
 * from the event loop of its context's thread. A listener therefore can't change the entry list
 * while add is still walking it.
 */
#include "frame/system_title.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace meridale {

void setSystemTitle(const std::optional<QString>& title) {
  SystemTitleChannel::instance().add(title);
}

QString systemTitleLabel(const std::optional<QString>& title) {
  const QString name = QString::fromLatin1(kProductName);
  return title ? name + QStringLiteral(" | ") + *title : name;
}

SystemTitleChannel& SystemTitleChannel::instance() {
  static SystemTitleChannel channel;
  return channel;
}

int SystemTitleChannel::subscribe(QObject* context, Listener listener) {
  const int id = nextId_++;
  entries_.push_back({id, context, std::make_shared<Listener>(std::move(listener))});
  return id;
}

void SystemTitleChannel::unsubscribe(int id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

bool SystemTitleChannel::hasListeners() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const Entry& entry) { return !entry.context.isNull(); });
}

void SystemTitleChannel::add(const std::optional<QString>& title) {
  // Entries whose context was destroyed are dropped first, so each one left has an object to post
  // to.
  std::erase_if(entries_, [](const Entry& entry) { return entry.context.isNull(); });
  for (const Entry& entry : entries_) {
    // Queued on the listener's own object: nothing arrives once it is gone.
    QMetaObject::invokeMethod(
        entry.context.data(),
        [self = this, id = entry.id, listener = std::weak_ptr<Listener>(entry.listener), title] {
          // Checked at delivery, because unsubscribe may have run since the call was posted. The
          // locked pointer also keeps the function alive if the listener unsubscribes itself while
          // it runs.
          auto alive = listener.lock();
          const bool subscribed = std::any_of(self->entries_.begin(), self->entries_.end(),
                                              [id](const Entry& e) { return e.id == id; });
          if (alive && subscribed) (*alive)(title);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace meridale
