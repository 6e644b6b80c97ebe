/*
 * Gives a named container its own key space inside a shared backend. A key is validated, escaped
 * if it could be confused with the delimiter, and prefixed with the container's name; reading
 * reverses this and rejects any stored key that encoding could not have produced. Listing,
 * visiting and clearing rely on that check to leave other entries alone. Changes go to the backend
 * first and are announced to listeners afterwards. Entries that cannot be decoded are logged with
 * a description built from the kind of error.
 */
#include "tazel_storage/storage_container.h"

#include <QString>

#include <algorithm>
#include <regex>
#include <string_view>

#include <records/json.h>
#include <tazel_logger/tazel_logger.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// Compiled once, on first use. The hyphen stands first in the brackets, so it is a literal and not
// a range.
const std::regex& allowedDelimiterRegex() {
  static const std::regex pattern("^[-_/,=+|*&^%$#@!]+$");
  return pattern;
}

// Text for a log: invalid UTF-8 would make the JSON of the entry unwritable.
std::string loggable(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

bool isBlank(std::string_view text) {
  // Any ASCII character other than a space settles it; only text of spaces and non-ASCII
  // characters needs Unicode's list of spaces.
  const bool mayBeBlank = std::all_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || byte == ' ' || (byte >= '\t' && byte <= '\r');
  });
  if (!mayBeBlank) return false;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().isEmpty();
}

void validateDelimiter(const std::string& delimiter) {
  // Empty text counts as blank, so an empty delimiter is refused here too.
  if (isBlank(delimiter)) throw ArgumentError("Delimiter cannot be only whitespace");
  if (!std::regex_match(delimiter, allowedDelimiterRegex())) {
    throw ArgumentError("Delimiter contains invalid characters: " + delimiter +
                        ". Allowed characters are: - _ / , = + | * & ^ % $ # @ !");
  }
}

}  // namespace

StorageContainer::StorageContainer(std::shared_ptr<StorageBackend> backend, std::string name)
    : BaseStorage(std::move(backend)), name_(std::move(name)), delimiter_(kDelimiter) {
  // The delimiter is checked before the name because the name is searched for it; an empty
  // delimiter would be found in every name.
  validateDelimiter(delimiter_);
  if (name_.empty()) throw ArgumentError("Container name cannot be empty");
  if (isBlank(name_)) throw ArgumentError("Container name cannot be only whitespace");
  if (name_.find(delimiter_) != std::string::npos) {
    throw ArgumentError("Container name cannot contain delimiter \"" + delimiter_ + "\": " + name_);
  }
  prefix_ = name_ + delimiter_;
  escapePrefix_ = kEscape + delimiter_;
}

// encodeKey relies on this check, and keyOffset applies the same rules when reading, so what may
// be written and what is recognised must change together.
void StorageContainer::validateKey(const std::string& key) const {
  if (key.empty()) throw ArgumentError("Key cannot be empty");
  if (isBlank(key)) throw ArgumentError("Key cannot be only whitespace");
  if (!isValidUtf8(key)) throw ArgumentError("Key is not valid UTF-8 text");
}

void StorageContainer::validateKeys(const std::vector<std::string>& keys) const {
  for (const auto& key : keys) validateKey(key);
}

// A key stored as it is never begins with the delimiter's character (else "x" + "___" + "_k"
// would be "x_" + "___" + "k") and never holds the delimiter (else it could be an escaped one).
bool StorageContainer::needsEscape(std::string_view key) const {
  return key.empty() || key.front() == delimiter_.front() ||
         key.find(delimiter_) != std::string_view::npos;
}

// With delimiter "___", the key "k" is stored as it is, while "_k" becomes kEscape, then "___",
// then "_k".
std::string StorageContainer::storedForm(const std::string& key) const {
  return needsEscape(key) ? escapePrefix_ + key : key;
}

// Returns how many characters to skip before the key: 0 for a plain form, the length of
// escapePrefix_ for an escaped one. A form that storedForm would not produce gives nullopt, which
// differs from 0.
std::optional<std::size_t> StorageContainer::escapeLength(std::string_view form) const {
  if (form.empty() || form.front() == delimiter_.front()) return std::nullopt;
  if (form.find(delimiter_) == std::string_view::npos) return 0;
  if (!form.starts_with(escapePrefix_)) return std::nullopt;
  // Only the form encodeKey makes: one spelling per key.
  const std::string_view key = form.substr(escapePrefix_.size());
  // needsEscape is true for empty text, so emptiness is tested separately. An escape before a key
  // that needs none is refused; otherwise two stored keys would decode to the same one.
  if (key.empty() || !needsEscape(key)) return std::nullopt;
  return escapePrefix_.size();
}

std::string StorageContainer::encodeKey(const std::string& key) const {
  validateKey(key);
  return prefix_ + storedForm(key);
}

// Finds where the caller's key starts within a stored key. For container "box" and delimiter
// "___", "box___k" gives 6: six characters of prefix and no escape.
std::optional<std::size_t> StorageContainer::keyOffset(std::string_view storedKey) const {
  if (!storedKey.starts_with(prefix_)) return std::nullopt;
  auto escape = escapeLength(storedKey.substr(prefix_.size()));
  if (!escape) return std::nullopt;
  // A key the container refuses (blank, not UTF-8) is none it could have written.
  const std::string_view key = storedKey.substr(prefix_.size() + *escape);
  if (isBlank(key) || !isValidUtf8(key)) return std::nullopt;
  return prefix_.size() + *escape;
}

bool StorageContainer::isAssociatedKey(const std::string& storedKey) const {
  return keyOffset(storedKey).has_value();
}

// A key that does not belong to this container is returned unchanged, so callers who must tell the
// difference check isAssociatedKey first.
std::string StorageContainer::decodeKey(const std::string& storedKey) const {
  auto offset = keyOffset(storedKey);
  return offset ? storedKey.substr(*offset) : storedKey;
}

// Spells the key as encodeKey does but skips validation, so an invalid key does not throw here.
std::string StorageContainer::listenerKey(const std::string& key) const {
  return prefix_ + storedForm(key);
}

OrderedSet<std::string> StorageContainer::getEncodedKeys() {
  OrderedSet<std::string> keys;
  for (const auto& key : backend().getKeys())
    if (isAssociatedKey(key)) keys.insert(key);
  return keys;
}

OrderedSet<std::string> StorageContainer::getDecodedKeys() {
  OrderedSet<std::string> keys;
  for (const auto& key : getEncodedKeys()) keys.insert(decodeKey(key));
  return keys;
}

void StorageContainer::forEachEntry(const StorageBackend::EntryVisitor& visit) {
  backend().forEachWithPrefix(prefix_, [&](std::string_view key, const StoredValueView& value) {
    // A matching prefix is not enough: the backend may also hold keys with this prefix that
    // encodeKey could not have made. The key passed on is a view into the backend's, not a copy.
    if (const auto offset = keyOffset(key)) visit(key.substr(*offset), value);
  });
}

bool StorageContainer::containsKey(const std::string& key) {
  return backend().containsKey(encodeKey(key));
}

bool StorageContainer::isNotEmpty() {
  return !getEncodedKeys().empty();
}

void StorageContainer::remove(const std::string& key) {
  // encodeKey throws on an invalid key before anything is removed, and a failing removal leaves
  // listeners uncalled.
  backend().remove(encodeKey(key));
  notifyListeners(key);
}

void StorageContainer::clear() {
  // The keys are collected before the removal, since afterwards they could no longer be listed for
  // the notifications.
  const OrderedSet<std::string> keys = getEncodedKeys();
  backend().removeAll(keys);
  notifyCleared(keys);
}

void StorageContainer::notifyCleared(const OrderedSet<std::string>& storedKeys) {
  // The set may hold keys of the whole store, as when TazelStorage::clear passes it, so foreign
  // ones are filtered out. Listeners are removed last, after both rounds of notification.
  for (const auto& key : storedKeys)
    if (isAssociatedKey(key)) notifyKeyListeners(decodeKey(key));
  notifyListeners();
  removeAllListeners();
}

void StorageContainer::logSkippedEntry(const std::string& key, const std::exception& error) const {
  Json data{{"container", name_}, {"key", loggable(key)}};
  // Only the type is taken from the error; each branch below sets the message itself.
  LogError fault{.type = LogError::of(error).type, .message = {}};
  if (const auto* format = dynamic_cast<const FormatError*>(&error)) {
    fault.message = "malformed JSON";
    if (format->position()) {
      // Here the position is a byte offset, whereas for a DecodingError it is the name of a field.
      data["position"] = *format->position();
      fault.message += " at byte " + std::to_string(*format->position());
    }
  } else if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) {
    // The field is part of the record's layout, not of what the user stored.
    data["position"] = decoding->key();
    fault.message = "unreadable field \"" + decoding->key() + "\" of " + decoding->className();
  } else if (dynamic_cast<const TypeError*>(&error)) {
    fault.message = error.what();
  } else {
    // The text of other errors is left out of the entry; just their type is recorded.
    fault.message = "unreadable entry";
  }
  data["error"] = fault.type;
  TazelLogger::error<StorageContainer>(
      "Skipped malformed entry \"" + loggable(key) + "\" of container \"" + name_ + "\"",
      {.error = std::move(fault), .data = std::move(data), .method = "getAll"});
}

}  // namespace meridale
