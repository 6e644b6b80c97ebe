#pragma once

#include <memory>
#include <string_view>

namespace meridale {

// While one is open on a thread, readers on that thread may hand out one immutable value for
// every stored value of the same form (see JsonView::appendForm), as copies of one record
// would share it: the records of one bulk read then share, say, the locations they have in
// common. A bulk read opens one for as long as it reads; they nest.
class SharedReads {
 public:
  SharedReads() noexcept;
  ~SharedReads();
  SharedReads(const SharedReads&) = delete;
  SharedReads& operator=(const SharedReads&) = delete;

  static bool open() noexcept;
  // The value kept under `kind` (the address of anything naming one reader) and `form`; null
  // when there is none or no bulk read is open.
  static std::shared_ptr<const void> find(const void* kind, std::string_view form);
  // Keeps `value` under `kind` and `form` while the bulk read lasts (up to a bound).
  static void keep(const void* kind, std::string_view form, std::shared_ptr<const void> value);
};

}  // namespace meridale
