#pragma once

#include <QString>

namespace lapwire::core {

// Lower case by the full Unicode rules, including the final form of Greek sigma.
QString unicode_lower(const QString& text);

// A driver's name as it is matched, by the driver search and against the friends list alike:
// canonically composed (an "ö" typed as "o" and a combining diaeresis matches the single "ö"),
// lower-cased by the full Unicode rules and trimmed.
QString driver_name_key(const QString& text);

}  // namespace lapwire::core
