#include "core/activity.h"

#include <QDate>
#include <QTime>

namespace lapwire::core {

int hour_of_week(const QDateTime& moment)
{
    // Qt counts Monday as 1 and Sunday as 7.
    return hour_of_week(moment.date().dayOfWeek() - 1, moment.time().hour());
}

}  // namespace lapwire::core
