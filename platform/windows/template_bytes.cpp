#include "platform/windows/template_bytes.h"

namespace velmark::win {
namespace {

constexpr std::uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr std::uint16_t kNormalWeight = 400;
constexpr std::uint8_t kDefaultCharset = 1;

// Appends 16-bit units; the template's fields are 16 or 32 bits wide, and
// 32-bit ones go low word first (the platform is little-endian).
class TemplateWriter {
  public:
    void Word(std::uint16_t v) { units_.push_back(v); }
    void Short(short v) { Word(static_cast<std::uint16_t>(v)); }
    void Dword(std::uint32_t v) {
        Word(static_cast<std::uint16_t>(v & 0xFFFF));
        Word(static_cast<std::uint16_t>(v >> 16));
    }
    void Bytes(std::uint8_t low, std::uint8_t high) {
        Word(static_cast<std::uint16_t>(low | (high << 8)));
    }
    // A NUL-terminated UTF-16 text.
    void Text(const char* text) {
        for (const char* p = text ? text : ""; *p; ++p)
            Word(static_cast<unsigned char>(*p));
        Word(0);
    }
    void Text(const std::u16string& text) {
        for (char16_t c : text)
            Word(c);
        Word(0);
    }
    // A class given by the atom of a predefined class (0xFFFF, atom), or by name.
    void Class(const DialogItemTemplate& item) {
        if (item.class_atom != 0) {
            Word(0xFFFF);
            Word(item.class_atom);
        } else {
            Text(item.class_name);
        }
    }
    void AlignToDword() {
        if (units_.size() % 2 != 0)
            Word(0);
    }
    std::vector<std::uint16_t> Take() { return std::move(units_); }

  private:
    std::vector<std::uint16_t> units_;
};

void WriteHeader(TemplateWriter& w, const DialogTemplate& tmpl, const TemplateFont& font) {
    const std::uint32_t style = tmpl.style | kSetFont;
    const auto count = static_cast<std::uint16_t>(tmpl.items.size());
    if (tmpl.extended) {
        w.Word(1);  // version
        w.Word(0xFFFF);
        w.Dword(0);  // help identifier
        w.Dword(tmpl.ex_style);
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(tmpl.ex_style);
    }
    w.Word(count);
    w.Short(tmpl.x);
    w.Short(tmpl.y);
    w.Short(tmpl.cx);
    w.Short(tmpl.cy);
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(tmpl.caption);
    w.Word(font.points);
    if (tmpl.extended) {
        w.Word(kNormalWeight);
        w.Bytes(0, kDefaultCharset);  // not italic
    }
    w.Text(font.face);
}

void WriteItem(TemplateWriter& w, const DialogItemTemplate& item, bool extended) {
    w.AlignToDword();
    if (extended) {
        w.Dword(item.help_id);
        w.Dword(item.ex_style);
        w.Dword(item.style);
    } else {
        w.Dword(item.style);
        w.Dword(item.ex_style);
    }
    w.Short(item.x);
    w.Short(item.y);
    w.Short(item.cx);
    w.Short(item.cy);
    // -1 is 0xFFFFFFFF in the extended format and 0xFFFF in the classic one.
    if (extended)
        w.Dword(static_cast<std::uint32_t>(item.id));
    else
        w.Word(static_cast<std::uint16_t>(item.id));
    w.Class(item);
    w.Text(item.text);
    w.Word(0);  // no creation data
}

}  // namespace

std::vector<std::uint16_t> BuildTemplateBytes(const DialogTemplate& tmpl,
                                              const TemplateFont& font) {
    TemplateWriter w;
    WriteHeader(w, tmpl, font);
    for (const DialogItemTemplate& item : tmpl.items)
        WriteItem(w, item, tmpl.extended);
    return w.Take();
}

}  // namespace velmark::win
