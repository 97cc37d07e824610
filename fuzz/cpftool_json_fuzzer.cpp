// Gives any byte string to the JSON reader of "cpftool build". It must
// refuse or accept without crashing or throwing; a refusal names a line of
// the text; reading the patterns as the text is read refuses or builds
// exactly what building from the whole parsed text does; an accepted
// image, dumped and read again, gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "document/pattern_file.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/json_text.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmark::cpftool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonFault fault;
    const auto image = ReadImageFromJson(text, fault);
    JsonFault whole_fault;
    const auto doc = ParseLocatedJson(text, whole_fault);
    const auto whole = doc ? BuildFromJson(*doc, whole_fault) : nullptr;
    Check((image == nullptr) == (whole == nullptr));
    if (!image) {
        Check(fault.line >= 1 && !fault.message.empty());
        Check(fault.path == whole_fault.path && fault.line == whole_fault.line &&
              fault.message == whole_fault.message);
        return 0;
    }
    const auto built = velmark::ImageBytes(*image);
    const auto built_whole = velmark::ImageBytes(*whole);
    Check(std::memcmp(built.data(), built_whole.data(), built.size()) == 0);
    const std::string dumped = PrettyJson(DumpToJson(*image));
    JsonFault again_fault;
    const auto again = ReadImageFromJson(dumped, again_fault);
    Check(again != nullptr);
    const auto before = velmark::ImageBytes(*image);
    const auto after = velmark::ImageBytes(*again);
    Check(std::memcmp(before.data(), after.data(), before.size()) == 0);
    return 0;
}
