// The ANSI code page of pattern names and texts belongs to the platform
// (platform/kernel/code_pages.h); the document's users find it here too.
#pragma once

#include "platform/kernel/code_pages.h"
