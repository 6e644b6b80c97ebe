#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tazel_logger/composable_printer.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

// Writes each entry as one compact JSON object on one line, for the log collectors of cloud
// platforms. The kinds differ in member names, level values and where the context goes.
class CloudJsonPrinterBase : public LogPrinter {
 public:
  explicit CloudJsonPrinterBase(LineSink sink = printToStdout) : sink_(std::move(sink)) {}

  std::vector<std::string> format(const LogEntry& entry) const;
  void log(const LogEntry& entry) override;

  virtual Json levelValue(LogLevel level) const = 0;

  // Logger names that say nothing and are left out: "dynamic", "Object", "Null".
  static bool isGenericLoggerName(std::string_view name);
  // Compact JSON; text that is no valid UTF-8 is written with its bad bytes replaced.
  static std::string encode(const Json& value);

 protected:
  virtual std::string_view levelMember() const = 0;
  virtual std::string_view timeMember() const = 0;
  virtual const std::vector<std::string_view>& reservedNames() const = 0;
  virtual bool nestsContext() const { return false; }

 private:
  LineSink sink_;
};

class GcpJsonPrinter final : public CloudJsonPrinterBase {
 public:
  using CloudJsonPrinterBase::CloudJsonPrinterBase;
  Json levelValue(LogLevel level) const override;

 protected:
  std::string_view levelMember() const override { return "severity"; }
  std::string_view timeMember() const override { return "timestamp"; }
  const std::vector<std::string_view>& reservedNames() const override;
};

class AwsJsonPrinter final : public CloudJsonPrinterBase {
 public:
  using CloudJsonPrinterBase::CloudJsonPrinterBase;
  Json levelValue(LogLevel level) const override;

 protected:
  std::string_view levelMember() const override { return "level"; }
  std::string_view timeMember() const override { return "timestamp"; }
  const std::vector<std::string_view>& reservedNames() const override;
};

class AzureJsonPrinter final : public CloudJsonPrinterBase {
 public:
  using CloudJsonPrinterBase::CloudJsonPrinterBase;
  Json levelValue(LogLevel level) const override;

 protected:
  std::string_view levelMember() const override { return "severityLevel"; }
  std::string_view timeMember() const override { return "time"; }
  const std::vector<std::string_view>& reservedNames() const override;
  bool nestsContext() const override { return true; }
};

}  // namespace meridale
