/*
 * Defines a closed-over base for links and four concrete kinds, which differ in the extra fields
 * they carry. JSON enters through the base reader, which picks a kind by its type text and leaves
 * the remaining fields to that kind's reader. Comparison starts at the base operator, goes through
 * the virtual equals and ends in the kind's props(), which hashing uses too. A field left out of
 * props() is therefore ignored by both.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <records/hash.h>
#include <records/json.h>

namespace meridale {

enum class AssociationType { contactInfo, slack, discord, github };
enum class ContactPlatformOrigin { android, iOS };

const EnumCodes<AssociationType>& associationTypeCodes();
const EnumCodes<ContactPlatformOrigin>& contactPlatformOriginCodes();

class Association;
using AssociationPtr = std::shared_ptr<const Association>;
using Associations = std::vector<AssociationPtr>;

// A link from an entity to an identity outside the app: an address-book contact or a Slack,
// Discord or GitHub user. Immutable; held through shared pointers and compared by value.
class Association {
 public:
  virtual ~Association() = default;
  // Copying is deleted, so a link cannot be sliced down to its common fields; holders share the
  // pointer instead.
  Association(const Association&) = delete;
  Association& operator=(const Association&) = delete;

  // Reads the kind named by "type". A missing or non-text "type" throws nlohmann's type_error,
  // a text that names no kind std::invalid_argument; the kind's own reader throws DecodingError.
  static AssociationPtr fromJson(JsonView json);

  const std::string& id() const { return id_; }
  AssociationType type() const { return type_; }
  const std::string& name() const { return name_; }
  const std::optional<std::string>& photoUrl() const { return photoUrl_; }

  virtual Json toJson() const = 0;

  // Same kind and equal props.
  friend bool operator==(const Association& a, const Association& b) { return a.equals(b); }
  // Must agree with operator==: links that compare equal have to give the same hash.
  virtual std::size_t hash() const = 0;

 protected:
  Association(std::string id, AssociationType type, std::string name,
              std::optional<std::string> photoUrl);
  // The four common keys, in their written order.
  Json commonJson() const;
  // A tuple of references into this object, valid only while the link lives.
  auto commonProps() const { return std::tie(id_, type_, name_, photoUrl_); }
  virtual bool equals(const Association& other) const = 0;

 private:
  std::string id_;
  AssociationType type_;
  std::string name_;
  std::optional<std::string> photoUrl_;
};

// Equality and hash over a kind's props(), the common four first.
template <typename Self>
class AssociationKind : public Association {
 public:
  // Hashes the same tuple that equals compares, which keeps the two in step.
  std::size_t hash() const override { return hashValue(self().props()); }

 protected:
  using Association::Association;
  // The cast gives null for another kind, so a SlackLink and a GithubLink with the same id, name
  // and photo are unequal before any props are compared.
  bool equals(const Association& other) const override {
    const auto* same = dynamic_cast<const Self*>(&other);
    return same != nullptr && self().props() == same->props();
  }

 private:
  // Sound only if Self is the very class that derives from AssociationKind<Self>; naming another
  // class there would make this cast undefined behaviour.
  const Self& self() const { return static_cast<const Self&>(*this); }
};

class ContactLink final : public AssociationKind<ContactLink> {
 public:
  static constexpr AssociationType kType = AssociationType::contactInfo;

  ContactLink(std::string id, std::string name, std::optional<std::string> photoUrl,
              ContactPlatformOrigin platformOrigin, std::vector<std::string> emails = {},
              std::vector<std::string> phoneNumbers = {});
  // Strict reader under the class name "ContactLink"; "type" is not read again.
  static std::shared_ptr<const ContactLink> fromJson(JsonView json);

  ContactPlatformOrigin platformOrigin() const { return platformOrigin_; }
  const std::vector<std::string>& emails() const { return emails_; }
  const std::vector<std::string>& phoneNumbers() const { return phoneNumbers_; }

  Json toJson() const override;
  // Both lists compare in order: emails {a, b} and {b, a} make two otherwise equal links unequal.
  auto props() const {
    return std::tuple_cat(commonProps(), std::tie(platformOrigin_, emails_, phoneNumbers_));
  }

 private:
  ContactPlatformOrigin platformOrigin_;
  std::vector<std::string> emails_;
  std::vector<std::string> phoneNumbers_;
};

// The team and zone details are all optional, and an absent value differs from an empty text when
// links are compared.
class SlackLink final : public AssociationKind<SlackLink> {
 public:
  static constexpr AssociationType kType = AssociationType::slack;

  SlackLink(std::string id, std::string name, std::optional<std::string> photoUrl = std::nullopt,
            std::optional<std::string> teamId = std::nullopt,
            std::optional<std::string> teamName = std::nullopt,
            std::optional<std::string> timeZone = std::nullopt);
  static std::shared_ptr<const SlackLink> fromJson(JsonView json);

  const std::optional<std::string>& teamId() const { return teamId_; }
  const std::optional<std::string>& teamName() const { return teamName_; }
  const std::optional<std::string>& timeZone() const { return timeZone_; }

  Json toJson() const override;
  auto props() const {
    return std::tuple_cat(commonProps(), std::tie(teamId_, teamName_, timeZone_));
  }

 private:
  std::optional<std::string> teamId_;
  std::optional<std::string> teamName_;
  std::optional<std::string> timeZone_;
};

// The server is part of the value, so one id on two servers gives two unequal links.
class DiscordLink final : public AssociationKind<DiscordLink> {
 public:
  static constexpr AssociationType kType = AssociationType::discord;

  DiscordLink(std::string id, std::string name, std::optional<std::string> photoUrl,
              std::string serverId);
  static std::shared_ptr<const DiscordLink> fromJson(JsonView json);

  const std::string& serverId() const { return serverId_; }

  Json toJson() const override;
  // The one-element tie wraps the field as a tuple, which tuple_cat needs to append it after the
  // common four.
  auto props() const { return std::tuple_cat(commonProps(), std::tie(serverId_)); }

 private:
  std::string serverId_;
};

// The username is a required constructor argument, kept apart from the common name, and two links
// that differ in it alone are unequal.
class GithubLink final : public AssociationKind<GithubLink> {
 public:
  static constexpr AssociationType kType = AssociationType::github;

  GithubLink(std::string id, std::string name, std::optional<std::string> photoUrl,
             std::string username);
  static std::shared_ptr<const GithubLink> fromJson(JsonView json);

  const std::string& username() const { return username_; }

  Json toJson() const override;
  auto props() const { return std::tuple_cat(commonProps(), std::tie(username_)); }

 private:
  std::string username_;
};

}  // namespace meridale
