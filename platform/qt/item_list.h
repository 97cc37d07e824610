// The strings of a list box or a combo box, kept as the program gave them
// (ANSI bytes) beside the Qt widget that shows them, so that every byte
// comes back as it went in.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace velmark::win {

// Sorted lists order their strings by bytes with ASCII letters folded to
// lower case; an equal string goes after those already there.
inline bool SortsBefore(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
        };
        return fold(x) < fold(y);
    });
}

class ItemList {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    const std::string& At(int index) const { return items_[static_cast<std::size_t>(index)]; }

    // Where a string goes: its sorted place, or the end.
    int PlaceFor(std::string_view text, bool sorted) const {
        if (!sorted)
            return Count();
        auto it = std::upper_bound(
            items_.begin(), items_.end(), text,
            [](std::string_view t, const std::string& item) { return SortsBefore(t, item); });
        return static_cast<int>(it - items_.begin());
    }
    // Where LB_INSERTSTRING and CB_INSERTSTRING put a string: -1 is the end;
    // -2 when the index lies outside the list.
    int InsertionIndex(int index) const {
        if (index < -1 || index > Count())
            return -2;
        return index == -1 ? Count() : index;
    }
    // Copies a string and its NUL into a caller's buffer (the messages carry
    // no size); returns its length, or `error`.
    LRESULT CopyOut(int index, LPARAM buffer, LRESULT error) const {
        char* out = reinterpret_cast<char*>(buffer);
        if (!Has(index) || !out)
            return error;
        const std::string& text = At(index);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = '\0';
        return static_cast<LRESULT>(text.size());
    }
    void Insert(int index, std::string text) {
        items_.insert(items_.begin() + index, std::move(text));
    }
    void Remove(int index) { items_.erase(items_.begin() + index); }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::string> items_;
};

// Reads the index argument of a list message: -1 and other negatives stay negative.
inline int IndexArgument(WPARAM wparam) {
    return static_cast<int>(static_cast<INT_PTR>(wparam));
}

}  // namespace velmark::win
