#include "tools/cpftool/located_json.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {

void AppendMember(std::string& path, std::string_view key) {
    if (!path.empty())
        path += '.';
    path += key;
}

void AppendElement(std::string& path, std::size_t index) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    path += '[';
    path.append(digits, end);
    path += ']';
}

std::string MemberPath(std::string_view parent, std::string_view key) {
    std::string path;
    path.reserve(parent.size() + key.size() + 1);
    path += parent;
    AppendMember(path, key);
    return path;
}

std::string ElementPath(std::string_view parent, std::size_t index) {
    std::string path;
    path.reserve(parent.size() + 22);
    path += parent;
    AppendElement(path, index);
    return path;
}

std::string PrintablePath(std::string_view path) {
    constexpr std::size_t kPathLimit = 120;
    return PrintableText(path, kPathLimit);
}

namespace {

// Line numbers of a text by byte offset. The lines are found at the first
// question: only a fault needs one.
class LineTable {
  public:
    explicit LineTable(std::string_view text) : text_(text) {}

    // Line of the byte at `offset`.
    int LineAt(std::size_t offset) {
        if (!newlines_) {
            newlines_.emplace();
            for (std::size_t i = 0; i < text_.size(); ++i) {
                if (text_[i] == '\n')
                    newlines_->push_back(i);
            }
        }
        const auto before = std::lower_bound(newlines_->begin(), newlines_->end(), offset);
        return 1 + static_cast<int>(before - newlines_->begin());
    }

  private:
    std::string_view text_;
    std::optional<std::vector<std::size_t>> newlines_;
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

    TrackingIterator(const char* at, const char** read_to) : at_(at), read_to_(read_to) {}
    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        *read_to_ = ++at_;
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
    const char** read_to_;
};

// True when `path` is `target` or encloses it.
bool Encloses(std::string_view path, std::string_view target) {
    if (target.substr(0, path.size()) != path)
        return false;
    if (target.size() == path.size() || path.empty())
        return true;
    return target[path.size()] == '.' || target[path.size()] == '[';
}

// The parser's message without its own position, which the fault carries
// separately, and with the token it quotes ("last read: '...'") cut and
// escaped: that token may be megabytes of the input.
std::string ParserMessage(std::string_view message) {
    constexpr std::size_t kTokenLimit = 40;
    if (const auto column = message.find("column "); column != std::string_view::npos) {
        if (const auto colon = message.find(": ", column); colon != std::string_view::npos)
            message.remove_prefix(colon + 2);
    }
    constexpr std::string_view kLastRead = "; last read: '";
    const auto token_start = message.find(kLastRead);
    if (token_start == std::string_view::npos)
        return PrintableText(message);
    const std::size_t token_begin = token_start + kLastRead.size();
    auto token_end = message.rfind("'; expected");
    if (token_end == std::string_view::npos || token_end < token_begin)
        token_end = message.size() - 1;  // the closing quote
    return PrintableText(message.substr(0, token_begin)) +
           PrintableText(message.substr(token_begin, token_end - token_begin), kTokenLimit) +
           PrintableText(message.substr(token_end));
}

// Values are written out recursively (a refusal quotes the value it refuses),
// so a text nested deep enough would exhaust the stack. A pattern file's JSON
// is seven levels deep; anything far deeper is refused while parsing.
constexpr std::size_t kMaxDepth = 64;

// Every value costs memory well beyond its text ("0," becomes a 16-byte
// value and more). A pattern file's JSON holds about 75,000 values; a text
// of millions is refused while parsing, before it takes gigabytes.
constexpr std::size_t kMaxValues = 1'000'000;

// An object with this many members or more has its keys hashed to find a
// repeated one; a shorter one is looked through.
constexpr std::size_t kHashedFrom = 16;

// Receives the parser's SAX events. It does one of two jobs: build the
// document (and refuse repeated keys), or find the line of one path without
// building anything.
//
// Where the parser stands is known only when it reads through a
// TrackingIterator, which costs a store for every byte; only a fault needs
// it (its line; whether a number ran into it). So a document is first built
// without it, and read again with it only when that found a fault.
class SaxWalker {
  public:
    // Builds the document into `root`, offering the elements of `streamed`
    // (where given) as they are read.
    SaxWalker(std::string_view text, Json& root, JsonFault& fault, const StreamedArray* streamed,
              bool tracking)
        : text_(text),
          lines_(text),
          read_to_(text.data()),
          tracking_(tracking),
          root_(&root),
          fault_(&fault),
          streamed_(streamed) {}

    // Finds the line of `target` or of its nearest enclosing value.
    SaxWalker(std::string_view text, const std::string& target)
        : text_(text), lines_(text), read_to_(text.data()), tracking_(true), target_(&target) {}

    // False when the parser stopped early: a fault, or the target found.
    // Without tracking, a fault's line and path may be wrong: walk again
    // with tracking to report it.
    bool Walk() {
        if (!tracking_)
            return Json::sax_parse(text_.data(), text_.data() + text_.size(), this);
        TrackingIterator first(text_.data(), &read_to_);
        TrackingIterator last(text_.data() + text_.size(), &read_to_);
        return Json::sax_parse(first, last, this);
    }

    int target_line() const { return target_line_; }

    // The SAX interface.
    bool null() { return Scalar(nullptr); }
    bool boolean(bool value) { return Scalar(value); }
    bool number_integer(Json::number_integer_t value) { return Number(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Number(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return Number(value); }
    bool string(Json::string_t& value) { return Scalar(std::move(value)); }
    bool binary(Json::binary_t& value) { return Scalar(std::move(value)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& key) {
        Frame& top = stack_.back();
        if (top.value != nullptr && Repeats(top, key)) {
            return Fail(MemberPath(top.path, key), LineNow(),
                        "this field appears twice in the same object");
        }
        top.pending_key = std::move(key);
        return target_ == nullptr || Note(MemberPath(top.path, top.pending_key));
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
        const std::size_t at = position == 0 ? 0 : position - 1;
        return Fail(GluedToNumber() ? LastValuePath() : NextPath(), lines_.LineAt(at),
                    "malformed JSON: " + ParserMessage(error.what()));
    }

  private:
    struct Frame {
        Json* value;  // null while only locating
        std::string path;
        bool is_object;
        std::size_t count;        // values so far
        std::string pending_key;  // of the member being read
        std::string last_key;     // of the member read last, while only locating
        // The keys of a long object, hashed from its kHashedFrom-th member
        // on: a repeated key is then found without walking the members.
        std::unordered_set<std::string> keys = {};
    };

    // Whether `key` names a member `top`, an object being built, has
    // already. A short object (a row has ten members) is looked through; a
    // long one's keys are hashed, so that a text of many thousand keys in
    // one object is still read in linear time.
    static bool Repeats(Frame& top, const std::string& key) {
        const auto& members = top.value->get_ref<const Json::object_t&>();
        if (members.size() < kHashedFrom) {
            return std::any_of(members.begin(), members.end(),
                               [&](const auto& member) { return member.first == key; });
        }
        if (top.keys.empty()) {
            for (const auto& member : members)
                top.keys.insert(member.first);
        }
        return !top.keys.insert(key).second;
    }

    // The line of the last byte the parser has read. After a number that is
    // one byte past it, which is on the number's line even when it is the
    // line break.
    int LineNow() const {
        const auto read = static_cast<std::size_t>(read_to_ - text_.data());
        return lines_.LineAt(read == 0 ? 0 : read - 1);
    }

    // The path of the value the parser reads next.
    std::string NextPath() const {
        if (stack_.empty())
            return "";
        const Frame& top = stack_.back();
        if (!top.is_object)
            return ElementPath(top.path, top.count);
        return top.pending_key.empty() ? top.path : MemberPath(top.path, top.pending_key);
    }

    // Remembers the line of `path` when it leads to the target; false (stop)
    // once the target itself is reached.
    bool Note(const std::string& path) {
        if (!Encloses(path, *target_))
            return true;
        target_line_ = LineNow();
        return path != *target_;
    }

    // Takes a new value where the parser stands; returns where it was put,
    // or null while only locating. An object member's line was noted with
    // its key.
    Json* Place(Json&& value, bool& go_on) {
        go_on = true;
        if (stack_.empty()) {
            if (target_ != nullptr)
                go_on = Note("");
            if (root_ == nullptr)
                return nullptr;
            *root_ = std::move(value);
            return root_;
        }
        Frame& top = stack_.back();
        if (!top.is_object && target_ != nullptr)
            go_on = Note(ElementPath(top.path, top.count));
        ++top.count;
        // The member's key is used up; a fault from here on lies between members.
        std::string key = std::exchange(top.pending_key, {});
        if (top.value == nullptr) {
            top.last_key = std::move(key);
            return nullptr;
        }
        if (top.is_object) {
            // The key is new (key() refused repeats), so it is appended
            // without the member search that indexing would do.
            auto& members = top.value->get_ref<Json::object_t&>();
            if (members.size() == members.capacity())
                Grow(members);
            members.emplace_back(std::move(key), std::move(value));
            return &members.back().second;
        }
        top.value->push_back(std::move(value));
        return &top.value->back();
    }

    // The path of the value placed last in the innermost open container (the
    // whole document when none is open).
    std::string LastValuePath() const {
        if (stack_.empty())
            return "";
        const Frame& top = stack_.back();
        if (!top.is_object)
            return ElementPath(top.path, top.count - 1);
        if (top.value == nullptr)
            return MemberPath(top.path, top.last_key);
        return MemberPath(top.path, top.value->get_ref<const Json::object_t&>().back().first);
    }

    // Doubles the room for members, moving their values. The vector would
    // copy them, deep, since its keys are const: a pattern's rows each time
    // a member followed them.
    static void Grow(Json::object_t& members) {
        Json::object_t bigger;
        bigger.reserve(std::max<std::size_t>(4, 2 * members.size()));
        for (auto& member : members)
            bigger.emplace_back(member.first, std::move(member.second));
        members.swap(bigger);
    }

    // The parser ends a number at the first byte that cannot continue it, so
    // "0x10" reads as 0 and a bad token "x10": the fault is the number's.
    // Nothing is read between the number and that fault, so the number is
    // the last value placed; its path is made only for the fault.
    bool Number(Json&& value) {
        if (tracking_)
            last_number_next_ = static_cast<std::size_t>(read_to_ - text_.data()) - 1;
        return Scalar(std::move(value));
    }

    // True when the last number is followed directly by something that is
    // neither a separator nor a blank.
    bool GluedToNumber() const {
        if (last_number_next_ >= text_.size())
            return false;
        const char next = text_[last_number_next_];
        return std::string_view(" \t\r\n,]}").find(next) == std::string_view::npos;
    }

    // False, with a fault, once the text holds more values than any dump.
    bool Counted() {
        if (++values_ <= kMaxValues)
            return true;
        return Fail(NextPath(), LineNow(),
                    "more than " + std::to_string(kMaxValues) +
                        " values; a pattern file's JSON holds far fewer");
    }

    bool Scalar(Json&& value) {
        if (!Counted())
            return false;
        bool go_on;
        Place(std::move(value), go_on);
        OfferElement();
        return go_on;
    }

    bool Open(Json&& container) {
        if (!Counted())
            return false;
        std::string path = NextPath();
        if (stack_.size() >= kMaxDepth) {
            return Fail(
                std::move(path), LineNow(),
                "malformed JSON: nested more than " + std::to_string(kMaxDepth) + " levels deep");
        }
        const bool is_object = container.is_object();
        bool go_on;
        Json* placed = Place(std::move(container), go_on);
        stack_.push_back({placed, std::move(path), is_object, 0, {}, {}});
        return go_on;
    }

    bool Close() {
        stack_.pop_back();
        OfferElement();
        return true;
    }

    // Hands the value just read whole to the streamed array's taker when it
    // is one of that array's elements.
    void OfferElement() {
        if (streamed_ == nullptr || stack_.size() != 2)
            return;
        const Frame& array = stack_[1];
        if (!stack_[0].is_object || array.is_object || array.value == nullptr ||
            array.path != streamed_->key) {
            return;
        }
        Json& element = array.value->back();
        if (streamed_->take(*root_, array.count - 1, element))
            element = nullptr;
    }

    bool Fail(std::string path, int line, std::string message) {
        if (fault_ != nullptr)
            *fault_ = {PrintablePath(path), line, std::move(message)};
        return false;
    }

    std::string_view text_;
    mutable LineTable lines_;  // asked by const members, found at the first question
    const char* read_to_;
    bool tracking_;
    Json* root_ = nullptr;
    JsonFault* fault_ = nullptr;
    const StreamedArray* streamed_ = nullptr;
    const std::string* target_ = nullptr;
    int target_line_ = 1;
    std::vector<Frame> stack_;
    std::size_t values_ = 0;
    std::size_t last_number_next_ = std::string_view::npos;
};

}  // namespace

int LineOf(std::string_view text, const std::string& path) {
    SaxWalker walker(text, path);
    walker.Walk();
    return walker.target_line();
}

int LocatedJson::LineOf(const std::string& path) const {
    return cpftool::LineOf(text_, path);
}

std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault,
                                            const StreamedArray* streamed) {
    // The parser takes a NUL byte for the end of the text and would ignore
    // whatever follows it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        fault = {"", LineTable(text).LineAt(nul),
                 "malformed JSON: a NUL byte, which JSON text never holds"};
        return std::nullopt;
    }
    LocatedJson parsed;
    parsed.text_ = text;
    if (SaxWalker(parsed.text_, parsed.root_, fault, streamed, false).Walk())
        return parsed;
    // The same fault again, now with where the parser stood.
    parsed.root_ = nullptr;
    SaxWalker(parsed.text_, parsed.root_, fault, nullptr, true).Walk();
    return std::nullopt;
}

}  // namespace velmark::cpftool
