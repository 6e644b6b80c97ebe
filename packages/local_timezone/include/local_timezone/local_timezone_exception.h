#pragma once

#include <exception>
#include <string>

namespace meridale {

// The package's own failures. what() is the text form: the type's name, ": " and the message.
class LocalTimezoneException : public std::exception {
 public:
  virtual std::string message() const = 0;
  virtual std::string typeName() const = 0;
  std::string toString() const { return typeName() + ": " + message(); }
};

// No IANA zone could be resolved on `platform` ("windows", "linux"), for `reason`.
class LocalTimezoneUnavailableException final : public LocalTimezoneException {
 public:
  LocalTimezoneUnavailableException(std::string platform, std::string reason);

  const std::string& platform() const { return platform_; }
  const std::string& reason() const { return reason_; }

  std::string message() const override;
  std::string typeName() const override { return "LocalTimezoneUnavailableException"; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string platform_;
  std::string reason_;
  std::string text_;
};

}  // namespace meridale
