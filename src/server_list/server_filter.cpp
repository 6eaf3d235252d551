#include "server_list/server_filter.h"
