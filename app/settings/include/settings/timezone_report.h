#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace meridale {

// What the mail about a failed time-zone detection carries. Only facts about the zone and the
// program: no names, accounts or device ids.
struct TimezoneReportFacts {
  // The raw zone the system returned, when it returned one.
  std::optional<QString> systemValue;
  // The zone the program detected last, when it has one.
  std::optional<QString> detectedZone;
  // "1.2.3+45", or "Unavailable: <error>".
  QString appVersion;
  QString operatingSystem;
  QString errorDescription;
  std::optional<QString> stackTrace;
};

inline constexpr char kTimezoneIssueSubject[] = "Meridale automatic timezone issue";

// The mail's text, line by line, with room at the top for the user's own words.
QString buildTimezoneIssueBody(const TimezoneReportFacts& facts);

// "mailto:<address>?subject=<subject>&body=<body>", both parts percent-encoded as a URI
// component (a blank is %20).
QUrl buildTimezoneIssueMailtoUri(const QString& body, const QString& address);

}  // namespace meridale
