#pragma once

namespace lapwire::core {

// Keeps the process from leaving crash dumps behind: a dump would hold the Steam Web API key and
// every opened join password.
// - Unix: sets both the soft and the hard core-dump limit to nothing, so that no library can
//   raise it again.
// - Windows: takes the program out of Windows Error Reporting for this user (WER keeps no report
//   and no dump of it, and sends none) and, should a report be made anyway, asks for one without
//   the heap. Needs no administrator rights; the exclusion is a per-user setting that stays.
// Returns false where the system refused.
bool disable_core_dumps();

}  // namespace lapwire::core
