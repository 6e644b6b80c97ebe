/*
 * Maps reminder lead times and the sources of names and pictures to the text shown for them. Each
 * label has an overload that works on given localisations and one that looks them up from a
 * context object and forwards to the first. Lead times also pass through the number format, since
 * their text can contain digits; source labels are returned as they are.
 */
#include "utils/enum_labels.h"

namespace meridale {

QString localizedLabel(ReminderLeadTime leadTime, const AppLocalizations& l10n,
                       const AppNumberFormat& numbers) {
  QString text;
  // A value that matches no case leaves `text` empty, so a new lead time needs its own case here.
  switch (leadTime.value()) {
    case ReminderLeadTime::exact:
      text = l10n.remindersLeadTimeExact();
      break;
    case ReminderLeadTime::oneMinute:
      text = l10n.remindersLeadTimeOneMinute();
      break;
    case ReminderLeadTime::twoMinutes:
      text = l10n.remindersLeadTimeTwoMinutes();
      break;
    case ReminderLeadTime::threeMinutes:
      text = l10n.remindersLeadTimeThreeMinutes();
      break;
    case ReminderLeadTime::fourMinutes:
      text = l10n.remindersLeadTimeFourMinutes();
      break;
    case ReminderLeadTime::fiveMinutes:
      text = l10n.remindersLeadTimeFiveMinutes();
      break;
    case ReminderLeadTime::tenMinutes:
      text = l10n.remindersLeadTimeTenMinutes();
      break;
    case ReminderLeadTime::fifteenMinutes:
      text = l10n.remindersLeadTimeFifteenMinutes();
      break;
    case ReminderLeadTime::thirtyMinutes:
      text = l10n.remindersLeadTimeThirtyMinutes();
      break;
    case ReminderLeadTime::oneHour:
      text = l10n.remindersLeadTimeOneHour();
      break;
  }
  // Maps the digits of the finished sentence, whatever their position. digits() is used rather
  // than localizeNumber() because a comma or full stop in a label is punctuation, not a number
  // separator.
  return numbers.digits(text);
}

// Text and digits are both looked up from the same `context`. AppNumberFormat::of() throws when no
// scope with a locale lies above it; null `settings` means native digits.
QString localizedLabel(ReminderLeadTime leadTime, const QObject* context, const Box* settings) {
  return localizedLabel(leadTime, AppLocalizations::of(context),
                        AppNumberFormat::of(context, settings));
}

QString localizedLabel(NameSource source, const AppLocalizations& l10n) {
  switch (source) {
    case NameSource::custom:
      return l10n.commonCustom();
    case NameSource::contact:
      return l10n.entityUiSourceContact();
    case NameSource::slack:
      return QStringLiteral("Slack");
    case NameSource::discord:
      return QStringLiteral("Discord");
    case NameSource::github:
      return QStringLiteral("GitHub");
  }
  // Reached only by a value outside the listed sources, which is then labelled as custom.
  return l10n.commonCustom();
}

QString localizedLabel(NameSource source, const QObject* context) {
  return localizedLabel(source, AppLocalizations::of(context));
}

QString localizedLabel(PhotoSource source, const AppLocalizations& l10n) {
  switch (source) {
    case PhotoSource::icon:
      return l10n.entityUiSourceIcon();
    case PhotoSource::custom:
      return l10n.commonCustom();
    case PhotoSource::contact:
      return l10n.entityUiSourceContact();
    case PhotoSource::slack:
      return QStringLiteral("Slack");
    case PhotoSource::discord:
      return QStringLiteral("Discord");
    case PhotoSource::github:
      return QStringLiteral("GitHub");
  }
  // The fallback differs from that of names: an unlisted picture source is labelled as an icon.
  return l10n.entityUiSourceIcon();
}

QString localizedLabel(PhotoSource source, const QObject* context) {
  return localizedLabel(source, AppLocalizations::of(context));
}

}  // namespace meridale
