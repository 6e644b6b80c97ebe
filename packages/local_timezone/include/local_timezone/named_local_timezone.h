#pragma once

#include <functional>
#include <string>
#include <tuple>

#include <records/value.h>

namespace meridale {

// A resolved system zone: `raw` is the platform's own name for it.
class ResolvedLocalTimezone {
 public:
  const std::string& raw() const { return raw_; }

 protected:
  explicit ResolvedLocalTimezone(std::string raw) : raw_(std::move(raw)) {}
  ~ResolvedLocalTimezone() = default;
  ResolvedLocalTimezone(const ResolvedLocalTimezone&) = default;
  ResolvedLocalTimezone& operator=(const ResolvedLocalTimezone&) = default;

 private:
  std::string raw_;
};

// The system zone with all three names: the platform's (`raw`), the id the mapping gave
// (`name`) and that id's current form (`id`), which is the one to look up in the database.
class NamedLocalTimezone final : public ResolvedLocalTimezone,
                                 public ValueEquality<NamedLocalTimezone> {
 public:
  NamedLocalTimezone(std::string raw, std::string name, std::string id)
      : ResolvedLocalTimezone(std::move(raw)), name_(std::move(name)), id_(std::move(id)) {}

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }

  auto props() const { return std::tie(name_, id_, raw()); }

  // "NamedLocalTimezone(Asia/Kolkata, name: Asia/Calcutta, raw: India Standard Time)"; the
  // name and raw parts only where they add something.
  std::string toString() const;

 private:
  std::string name_;
  std::string id_;
};

}  // namespace meridale

template <>
struct std::hash<meridale::NamedLocalTimezone> {
  std::size_t operator()(const meridale::NamedLocalTimezone& zone) const { return zone.hash(); }
};
