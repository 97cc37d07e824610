#include "document/pattern_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace velmark {
namespace {

std::vector<unsigned char> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    return bytes;
}

TEST(PatternFile, FullImageRoundTripsByteForByte) {
    static PatternFile file;
    const auto bytes = RandomBytes(kPatternFileSize, 1);
    EXPECT_EQ(ReplaceFromBytes(file, bytes.data(), bytes.size()), kPatternFileSize);
    const auto image = ImageBytes(file);
    ASSERT_EQ(image.size(), kPatternFileSize);
    EXPECT_EQ(std::memcmp(image.data(), bytes.data(), kPatternFileSize), 0);
}

TEST(PatternFile, ShortInputReplacesOnlyLeadingBytes) {
    struct Case {
        const char* name;
        std::size_t length;
    };
    const Case cases[] = {{"empty", 0}, {"one byte", 1}, {"guard and reserved", 188},
                          {"into pattern 0", 1000}, {"all but the last byte", kPatternFileSize - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static PatternFile file;
        const auto before = RandomBytes(kPatternFileSize, 2);
        ReplaceFromBytes(file, before.data(), before.size());
        const auto input = RandomBytes(c.length, 3);
        EXPECT_EQ(ReplaceFromBytes(file, input.data(), input.size()), c.length);
        const auto image = ImageBytes(file);
        EXPECT_TRUE(std::equal(input.begin(), input.end(),
                               reinterpret_cast<const unsigned char*>(image.data())));
        EXPECT_EQ(std::memcmp(image.data() + c.length, before.data() + c.length,
                              kPatternFileSize - c.length),
                  0);
    }
}

TEST(PatternFile, LongInputNeverWritesPastTheImage) {
    // Guard bytes on both sides of the image catch a write past either end.
    struct Guarded {
        unsigned char before[64];
        PatternFile file;
        unsigned char after[4096];
    };
    static Guarded g;
    std::memset(g.before, 0xA5, sizeof g.before);
    std::memset(g.after, 0x5A, sizeof g.after);
    const auto input = RandomBytes(kPatternFileSize + 4000, 4);
    EXPECT_EQ(ReplaceFromBytes(g.file, input.data(), input.size()), kPatternFileSize);
    EXPECT_EQ(std::memcmp(ImageBytes(g.file).data(), input.data(), kPatternFileSize), 0);
    for (unsigned char b : g.before) ASSERT_EQ(b, 0xA5);
    for (unsigned char b : g.after) ASSERT_EQ(b, 0x5A);
}

TEST(PatternFile, FieldsSitAtTheirFileOffsets) {
    static PatternFile file;
    Clear(file);
    file.guard_percent = 0x11223344;
    file.patterns[3].rows[5].params[2] = -2;
    file.patterns[3].rows[5].flags = FLAG_EXTRA_COMMAND | FLAG_END;
    file.patterns[3].rows[5].dpad = 7;
    file.patterns[99].conditions.weight = 55;
    std::memcpy(file.names[99].text, "last", 5);
    const auto* image = reinterpret_cast<const unsigned char*>(ImageBytes(file).data());

    EXPECT_EQ(image[0], 0x44);
    EXPECT_EQ(image[3], 0x11);
    const std::size_t row = 188 + 1892 * 3 + 44 * 5;
    EXPECT_EQ(image[row + 6], 0xFE);
    EXPECT_EQ(image[row + 7], 0xFF);
    EXPECT_EQ(image[row + 24], 0x01);
    EXPECT_EQ(image[row + 27], 0x80);
    EXPECT_EQ(image[row + 32], 7);
    EXPECT_EQ(image[188 + 1892 * 99 + 1760 + 4 * 25], 55);
    EXPECT_EQ(std::memcmp(image + 189388 + 40 * 99, "last", 5), 0);
    // Name 99 is the last field of the file.
    EXPECT_EQ(189388 + 40 * 99 + 40, static_cast<int>(kPatternFileSize));
}

TEST(PatternFile, ConditionWordsByNumberMatchTheNamedFields) {
    OperatingConditions c{};
    SetConditionWord(c, 5, 150);
    SetConditionWord(c, 25, -1);
    SetConditionWord(c, 32, 7);
    EXPECT_EQ(c.frequency, 150);
    EXPECT_EQ(c.weight, -1);
    EXPECT_EQ(c.reserved_26[6], 7);
    c.gauge_status = 4;
    EXPECT_EQ(GetConditionWord(c, 21), 4);
}

TEST(PatternFile, ClearZeroesEverything) {
    static PatternFile file;
    const auto bytes = RandomBytes(kPatternFileSize, 5);
    ReplaceFromBytes(file, bytes.data(), bytes.size());
    Clear(file);
    for (std::byte b : ImageBytes(file)) ASSERT_EQ(b, std::byte{0});
}

TEST(PatternFile, NameLengthStaysInsideTheSlot) {
    PatternName name;
    std::memset(name.text, 'x', sizeof name.text);
    EXPECT_EQ(NameLength(name), 40u);
    EXPECT_FALSE(NameIsTerminated(name));
    name.text[3] = '\0';
    EXPECT_EQ(NameLength(name), 3u);
    EXPECT_TRUE(NameIsTerminated(name));
}

}  // namespace
}  // namespace velmark
