// The locale's code page and the iconv converters.
#include "platform/kernel/code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

#include "platform/kernel/system_code_pages.h"

namespace velmark::kernel {
namespace {

int CodePageFromLocale(const char* locale) {
    if (locale == nullptr || *locale == '\0') {
        return 0;
    }
    const std::string_view name(locale);
    auto starts = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    if (starts("ja"))
        return 932;
    if (starts("ko"))
        return 949;
    if (starts("zh_TW") || starts("zh_HK"))
        return 950;
    if (starts("zh"))
        return 936;
    if (starts("ru") || starts("uk") || starts("be") || starts("bg") || starts("sr"))
        return 1251;
    return 1252;
}

// RAII for one iconv conversion descriptor.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

std::string IconvName(int code_page) {
    return "CP" + std::to_string(code_page);
}

// Appends what the converter still holds back and returns it to its initial
// state. Some converters (1258, which composes accents) keep the last
// character until they know no combining mark follows.
void Flush(const Converter& conv, std::string& out) {
    char buf[64];
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    iconv(conv.get(), nullptr, nullptr, &dst, &dst_left);
    out.append(buf, dst - buf);
}

// Converts `in` onto `out`. A sequence the converter cannot take either
// becomes U+FFFD (`replace`) or ends the conversion with false.
bool Convert(const Converter& conv, std::string_view in, std::string& out, bool replace) {
    std::string copy(in);
    char* src = copy.data();
    std::size_t src_left = copy.size();
    char buf[256];
    while (src_left > 0) {
        char* dst = buf;
        std::size_t dst_left = sizeof buf;
        const std::size_t r = iconv(conv.get(), &src, &src_left, &dst, &dst_left);
        out.append(buf, dst - buf);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            if (!replace) {
                return false;
            }
            // An undecodable byte (or a truncated lead byte): replace it and go on.
            Flush(conv, out);
            out += "\xEF\xBF\xBD";
            ++src;
            --src_left;
        }
    }
    Flush(conv, out);
    return true;
}

}  // namespace

int SystemCodePage() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const int cp = CodePageFromLocale(std::getenv(var)); cp != 0)
            return cp;
    }
    return 1252;
}

std::optional<std::string> DecodeWithSystem(std::string_view ansi, int code_page) {
    Converter conv("UTF-8", IconvName(code_page).c_str());
    if (!conv.ok()) {
        return std::nullopt;
    }
    std::string out;
    Convert(conv, ansi, out, true);
    return out;
}

Encoding EncodeWithSystem(std::string_view utf8, int code_page, std::string& out) {
    Converter conv(IconvName(code_page).c_str(), "UTF-8");
    if (!conv.ok()) {
        return Encoding::kNoConverter;
    }
    out.clear();
    return Convert(conv, utf8, out, false) ? Encoding::kDone : Encoding::kUnencodable;
}

}  // namespace velmark::kernel

namespace velmark {

const char* SystemCodePageOrigin() {
    return "the locale (LC_ALL, LC_CTYPE, LANG), else 1252";
}

}  // namespace velmark
