/*
 * Wraps another document store and can hold back writes while reads and listeners go straight
 * through. While holding, a write is stored as a callable together with a CloudWrite that the
 * caller already has; release sends the stored writes in order, and drop fails them as cancelled.
 * Reads during a hold do not reflect the held writes, since the inner store has not received them
 * yet.
 */
#include "services/write_hold.h"

#include <utility>

namespace meridale::cloud {

WriteHold::WriteHold(std::shared_ptr<CloudDocuments> inner) : inner_(std::move(inner)) {}

WriteHold::~WriteHold() {
  // Settles whatever is still held, so no caller is left waiting on a write that will not be sent.
  drop("The store was disposed.");
}

void WriteHold::hold() {
  holding_ = true;
}

void WriteHold::release() {
  holding_ = false;
  // The list is moved out before anything is sent, so a callback that calls back into this object
  // cannot alter the list being walked. Holding is already off, so such a write is sent directly.
  auto held = std::move(held_);
  held_.clear();
  for (auto& entry : held) {
    // The caller's write settles as the one actually sent does.
    entry.send()->onSettled([write = entry.write](std::exception_ptr error) {
      if (error) {
        write->fail(error);
      } else {
        write->succeed();
      }
    });
  }
}

void WriteHold::drop(const std::string& reason) {
  holding_ = false;
  auto held = std::move(held_);
  held_.clear();
  // WriteCancelled marks these as dropped, not refused, so trackServerWrite keeps the local copy
  // and does not call the refusal handler.
  for (auto& entry : held) entry.write->fail(std::make_exception_ptr(WriteCancelled(reason)));
}

CloudWritePtr WriteHold::pass(std::function<CloudWritePtr()> send) {
  if (!holding_) return send();
  auto write = std::make_shared<CloudWrite>();
  held_.push_back(Held{std::move(send), write});
  return write;
}

CloudWritePtr WriteHold::set(const std::string& collection, const std::string& id, Json data,
                             bool merge) {
  // The arguments are captured by value, since a held write may be sent long after the caller's
  // references have ended.
  return pass([inner = inner_, collection, id, data = std::move(data), merge] {
    return inner->set(collection, id, data, merge);
  });
}

CloudWritePtr WriteHold::update(const std::string& collection, const std::string& id,
                                std::vector<FieldUpdate> fields) {
  return pass([inner = inner_, collection, id, fields = std::move(fields)] {
    return inner->update(collection, id, fields);
  });
}

CloudWritePtr WriteHold::remove(const std::string& collection, const std::string& id) {
  return pass([inner = inner_, collection, id] { return inner->remove(collection, id); });
}

QCoro::Task<DocumentSnapshot> WriteHold::get(std::string collection, std::string id,
                                             ReadSource source) {
  return inner_->get(std::move(collection), std::move(id), source);
}

CloudSubscription WriteHold::listenDocument(const std::string& collection, const std::string& id,
                                            DocumentListener onData, ErrorListener onError) {
  return inner_->listenDocument(collection, id, std::move(onData), std::move(onError));
}

CloudSubscription WriteHold::listenQuery(const CloudQuery& query, QueryListener onData,
                                         ErrorListener onError) {
  return inner_->listenQuery(query, std::move(onData), std::move(onError));
}

}  // namespace meridale::cloud
