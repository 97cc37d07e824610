#include "lower/lower.h"

#include "lower/lower_internals.h"

int Lower() { return LowerDetail(); }
