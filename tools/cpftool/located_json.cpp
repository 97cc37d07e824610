#include "tools/cpftool/located_json.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace velmark::cpftool {

std::string MemberPath(std::string_view parent, std::string_view key) {
    std::string path(parent);
    if (!path.empty())
        path += '.';
    path += key;
    return path;
}

std::string ElementPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

int LocatedJson::LineOf(const std::string& path) const {
    const auto it = lines_.find(path);
    return it == lines_.end() ? 0 : it->second;
}

namespace {

// Line numbers of a text by byte offset.
class LineTable {
  public:
    explicit LineTable(std::string_view text) : text_(text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                newlines_.push_back(i);
        }
    }

    // Line of the byte at `offset`.
    int LineAt(std::size_t offset) const {
        const auto before = std::lower_bound(newlines_.begin(), newlines_.end(), offset);
        return 1 + static_cast<int>(before - newlines_.begin());
    }

    // Line of the last non-blank byte before `end`. The parser reports a
    // value after reading one byte past a number, which may be a line break.
    int LineBefore(std::size_t end) const {
        while (end > 0 && IsBlank(text_[end - 1]))
            --end;
        return LineAt(end == 0 ? 0 : end - 1);
    }

  private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view text_;
    std::vector<std::size_t> newlines_;
};

// Walks the text for the parser and records how far it has read, which is
// the only way to learn where a SAX event happened.
class TrackingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* at, const char** high_water) : at_(at), high_water_(high_water) {}
    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        if (at_ > *high_water_)
            *high_water_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_;
    const char** high_water_;
};

}  // namespace

// Builds the document from SAX events and notes the line of every path.
class LocatingParser {
  public:
    LocatingParser(std::string_view text, LocatedJson& out, JsonFault& fault)
        : text_(text), lines_(text), read_to_(text.data()), out_(out), fault_(fault) {}

    bool Parse() {
        TrackingIterator first(text_.data(), &read_to_);
        TrackingIterator last(text_.data() + text_.size(), &read_to_);
        return Json::sax_parse(first, last, this);
    }

    // The SAX interface.
    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Json::number_integer_t value) { return Add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return Add(value); }
    bool string(Json::string_t& value) { return Add(std::move(value)); }
    bool binary(Json::binary_t& value) { return Add(std::move(value)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& key) {
        Frame& top = stack_.back();
        const std::string path = MemberPath(top.path, key);
        if (top.value->contains(key)) {
            return Fail(path, LineNow(), "this field appears twice in the same object");
        }
        out_.lines_[path] = LineNow();
        top.pending_key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
        // The parser's message begins with its own position, which the
        // fault carries separately.
        std::string_view message = error.what();
        if (const auto column = message.find("column "); column != std::string_view::npos) {
            if (const auto colon = message.find(": ", column); colon != std::string_view::npos) {
                message.remove_prefix(colon + 2);
            }
        }
        const std::size_t at = position == 0 ? 0 : std::min(position - 1, text_.size());
        const int line = text_.empty() ? 1 : lines_.LineAt(at);
        return Fail(CurrentPath(), line, "malformed JSON: " + std::string(message));
    }

  private:
    struct Frame {
        Json* value;
        std::string path;
        std::string pending_key;
    };

    int LineNow() const {
        return lines_.LineBefore(static_cast<std::size_t>(read_to_ - text_.data()));
    }

    std::string CurrentPath() const {
        if (stack_.empty())
            return "";
        const Frame& top = stack_.back();
        if (top.value->is_object()) {
            return top.pending_key.empty() ? top.path : MemberPath(top.path, top.pending_key);
        }
        return ElementPath(top.path, top.value->size());
    }

    // Places a new value where the parser stands and returns it with its path.
    std::pair<Json*, std::string> Place(Json&& value) {
        if (stack_.empty()) {
            out_.root_ = std::move(value);
            out_.lines_[""] = LineNow();
            return {&out_.root_, ""};
        }
        Frame& top = stack_.back();
        if (top.value->is_object()) {
            std::string path = MemberPath(top.path, top.pending_key);
            Json& slot = (*top.value)[top.pending_key];
            slot = std::move(value);
            top.pending_key.clear();
            return {&slot, std::move(path)};
        }
        std::string path = ElementPath(top.path, top.value->size());
        out_.lines_[path] = LineNow();
        top.value->push_back(std::move(value));
        return {&top.value->back(), std::move(path)};
    }

    bool Add(Json&& value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Json&& container) {
        auto [slot, path] = Place(std::move(container));
        stack_.push_back({slot, std::move(path), {}});
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    bool Fail(std::string path, int line, std::string message) {
        fault_ = {std::move(path), line, std::move(message)};
        return false;
    }

    std::string_view text_;
    LineTable lines_;
    const char* read_to_;
    LocatedJson& out_;
    JsonFault& fault_;
    std::vector<Frame> stack_;
};

std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault) {
    LocatedJson parsed;
    LocatingParser parser(text, parsed, fault);
    if (!parser.Parse())
        return std::nullopt;
    return parsed;
}

}  // namespace velmark::cpftool
