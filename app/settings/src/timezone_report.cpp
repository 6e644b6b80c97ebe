/*
 * Builds the text of a time zone problem report and a mailto link that carries it. The facts stand
 * one to a line below empty lines for the user's own words.
 */
#include "settings/timezone_report.h"

#include <QStringList>

namespace meridale {

namespace {

QString orUnavailable(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? *value : QStringLiteral("Unavailable");
}

QByteArray uriComponent(const QString& text) {
  // What a URI component may carry as it is: letters, digits and -_.!~*'()
  return QUrl::toPercentEncoding(text, "!~*'()");
}

}  // namespace

QString buildTimezoneIssueBody(const TimezoneReportFacts& facts) {
  const QStringList lines = {
      QStringLiteral("Please describe what happened:"),
      QString(),
      QString(),
      QString(),
      QStringLiteral("System timezone value: ") + orUnavailable(facts.systemValue),
      QStringLiteral("Detected timezone: ") + orUnavailable(facts.detectedZone),
      QStringLiteral("App version: ") + facts.appVersion,
      QStringLiteral("Operating system: ") + facts.operatingSystem,
      QStringLiteral("Error: ") + facts.errorDescription,
      QStringLiteral("Stack trace:"),
      orUnavailable(facts.stackTrace),
  };
  return lines.join(QLatin1Char('\n'));
}

QUrl buildTimezoneIssueMailtoUri(const QString& body, const QString& address) {
  // The address keeps its @ readable. In subject and body & and = are encoded, so "a&b" becomes
  // a%26b and can't start another parameter; line breaks become %0A.
  QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@!~*'()") +
                       "?subject=" + uriComponent(QString::fromLatin1(kTimezoneIssueSubject)) +
                       "&body=" + uriComponent(body);
  // The bytes are already encoded, so strict mode takes them without repairs and gives an invalid
  // URL if they are malformed.
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

}  // namespace meridale
