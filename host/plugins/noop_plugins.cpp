#include "noop_plugins.h"
