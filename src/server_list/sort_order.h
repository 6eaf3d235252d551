#pragma once

#include <QString>

namespace lapwire::list {

// How the list's texts compare when a column sorts by text (names, tracks, and players counts
// where some count is not a whole number): by Unicode code points (not UTF-16 units), so "Z" < "a"
// and astral characters sort after every other character. Negative, zero or positive.
int compare_code_points(const QString& a, const QString& b);

}  // namespace lapwire::list
