// The encodings a JSON file reaches build in. Our dumps are UTF-8, but on
// Windows a file saved by Notepad as "Unicode", or written by Windows
// PowerShell 5.1's `>` (as in `cpftool dump f.cpf > f.json`), is UTF-16
// with a byte-order mark. Such text is read as if it had been UTF-8.
#pragma once

#include <optional>
#include <string>

#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// `bytes` as UTF-8 JSON text. After a UTF-16 byte-order mark (FF FE
// little-endian, FE FF big-endian) the text is decoded from UTF-16, the mark
// dropped; anything else is returned unchanged, a UTF-8 byte-order mark
// included (the parser skips it). Text that cannot be read so (malformed
// UTF-16: an odd number of bytes, half of a surrogate pair; UTF-32; UTF-16
// without a mark) gives nullopt, with `fault` saying where and what it is.
std::optional<std::string> JsonTextAsUtf8(std::string bytes, JsonFault& fault);

}  // namespace velmark::cpftool
