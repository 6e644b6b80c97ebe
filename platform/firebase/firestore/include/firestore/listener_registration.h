#pragma once

#include <memory>

namespace meridale {

namespace firestore_detail {
class ListenTarget;
}

// A live listener. Destroying it (or calling remove()) stops the listener: no callback runs
// afterwards.
class ListenerRegistration {
 public:
  ListenerRegistration();
  explicit ListenerRegistration(firestore_detail::ListenTarget* target);
  ListenerRegistration(ListenerRegistration&&) noexcept;
  ListenerRegistration& operator=(ListenerRegistration&&) noexcept;
  ~ListenerRegistration();

  void remove();
  bool active() const { return target_ != nullptr; }

 private:
  struct Release {
    void operator()(firestore_detail::ListenTarget* target) const;
  };
  std::unique_ptr<firestore_detail::ListenTarget, Release> target_;
};

}  // namespace meridale
