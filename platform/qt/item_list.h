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
