// Linked into the console programs on Windows: standard input, output and
// error, and every file the C runtime opens, move bytes as they are, as on
// Linux. Text mode would add a CR before each LF written and end a read at
// a 0x1A byte.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <initializer_list>

namespace {

bool MakeBinary() {
    _fmode = _O_BINARY;
    for (const int descriptor : {0, 1, 2})
        _setmode(descriptor, _O_BINARY);
    return true;
}

// Before main() and before any static object writes to a stream.
const bool kBinary = MakeBinary();

}  // namespace
