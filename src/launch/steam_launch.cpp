#include "launch/steam_launch.h"
