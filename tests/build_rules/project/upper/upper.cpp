#include "upper/upper.h"

#include "lower/lower.h"
#ifdef INCLUDE_PRIVATE_HEADER
#include "lower/lower_internals.h"
#endif

int Upper() {
    return Lower() + 1;
}
