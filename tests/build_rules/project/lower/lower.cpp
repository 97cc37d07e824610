#include "lower/lower.h"

#include "lower/lower_internals.h"
#ifdef INCLUDE_UPPER_HEADER
#include "upper/upper.h"
#endif

int Lower() {
    return LowerDetail();
}
