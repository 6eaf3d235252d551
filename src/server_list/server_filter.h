#pragma once

#include "core/server_record.h"

#include <QString>

namespace lapwire::list {

// The check boxes of the filter bar: three that hide servers, one that keeps only those where
// friends drive.
struct FilterState final {
    bool filter_empty = false;
    bool filter_full = false;
    bool filter_protected = false;
    bool friends_racing = false;
};

// The search text as it is matched: lower-cased and trimmed by the Unicode rules.
QString search_term(const QString& search_text);

// True when the record is left out of the list. `term` is what search_term() made of the search
// text. The tests look at the record's values, never at the row's cells, so they also work during
// a load while the players and ping cells are still blank. `friends_on` is how many friends drive
// on the server.
bool is_filtered_out(const core::ServerRecord& record, const FilterState& filters, const QString& term,
                     qsizetype friends_on = 0);

}  // namespace lapwire::list
