#pragma once

#include <QObject>
#include <QString>

#include "core/model/entity.h"
#include "core/model/reminder.h"
#include "l10n/app_localizations.h"
#include "utils/app_number_format.h"

namespace meridale {

class Box;

// The label of a reminder's lead time, with its digits in the user's numbering system.
QString localizedLabel(ReminderLeadTime leadTime, const AppLocalizations& l10n,
                       const AppNumberFormat& numbers);
// In the language of the nearest localisation scope above `context`; `settings` is the box
// "settings", or nullptr while it is not open.
QString localizedLabel(ReminderLeadTime leadTime, const QObject* context, const Box* settings);

// Labels of where an entity's name and picture come from. The outside services keep their own
// names in every language.
QString localizedLabel(NameSource source, const AppLocalizations& l10n);
QString localizedLabel(NameSource source, const QObject* context);
QString localizedLabel(PhotoSource source, const AppLocalizations& l10n);
QString localizedLabel(PhotoSource source, const QObject* context);

}  // namespace meridale
