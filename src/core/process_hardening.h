#pragma once

// Keeps the process from writing core dumps: a dump would hold the Steam Web API key and every
// opened join password. Sets both the soft and the hard limit to nothing, so that no library can
// raise it again. Returns false where the system refused; a no-op returning true on systems
// without core-dump limits (Windows writes no core files).
bool disable_core_dumps();
