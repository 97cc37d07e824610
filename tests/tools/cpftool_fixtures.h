// Images, JSON round trips and scratch folders for the cpftool tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "document/pattern_file.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/json_text.h"

namespace velmark::cpftool {

inline std::unique_ptr<PatternFile> ZeroImage() {
    return std::make_unique<PatternFile>();
}

inline std::unique_ptr<PatternFile> RandomImage(unsigned seed) {
    auto file = ZeroImage();
    std::mt19937 rng(seed);
    auto* bytes = reinterpret_cast<unsigned char*>(file.get());
    for (std::size_t i = 0; i < kPatternFileSize; ++i)
        bytes[i] = static_cast<unsigned char>(rng());
    return file;
}

inline void SetName(PatternFile& file, int pattern, const char* bytes, std::size_t size) {
    std::memset(file.names[pattern].text, 0, kNameSize);
    std::memcpy(file.names[pattern].text, bytes, size);
}

inline std::string ImageText(const PatternFile& file) {
    const auto bytes = ImageBytes(file);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text `cpftool dump` writes.
inline std::string DumpText(const PatternFile& file, int code_page = 1252) {
    return DumpToText(file, code_page);
}

// Builds from JSON text; nullptr with `fault` filled when refused.
inline std::unique_ptr<PatternFile> BuildText(const std::string& text, JsonFault& fault,
                                              int code_page = 1252) {
    return ReadImageFromJson(text, fault, code_page);
}

// The content of a gzip-compressed file; "" when it cannot be read.
inline std::string GunzipFile(const std::string& path) {
    const std::string command = "gzip -dc '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return "";
    std::string content;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        content.append(buffer, got);
    return content;
}

// A folder of its own for one test, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cpftool_test.XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace velmark::cpftool
