// The keys of the JSON form of a pattern file (docs/json-format.md), shared
// by the dump that writes them and the build that reads them back.
#pragma once

namespace velmark::cpftool::json_keys {

inline constexpr const char* kCodePageKey = "code_page";
inline constexpr const char* kReservedKey = "reserved";
inline constexpr const char* kPatternsKey = "patterns";
inline constexpr const char* kIndexKey = "index";
inline constexpr const char* kRowKey = "row";
inline constexpr const char* kNameKey = "name";
inline constexpr const char* kNameBytesKey = "name_bytes";
inline constexpr const char* kRowsKey = "rows";
inline constexpr const char* kConditionsKey = "conditions";
// Older forms of a choice and of the flags, still read.
inline constexpr const char* kCodeKey = "code";
inline constexpr const char* kSetKey = "set";
inline constexpr const char* kWordKey = "word";

}  // namespace velmark::cpftool::json_keys
