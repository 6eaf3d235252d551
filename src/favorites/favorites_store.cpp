#include "favorites/favorites_store.h"
