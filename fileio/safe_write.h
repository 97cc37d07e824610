// The file layer's whole-file write for saves and output files:
// WriteFileSafely keeps links, permission bits, owners and hard links,
// refuses read-only files and never leaves a half-written file behind where
// a rename can be used. The kernel-side work lives with the other POSIX file
// calls; this is the name the layers above use.
#pragma once

#include "platform/kernel/safe_write.h"
