// Sizes in refusals: a need rounded up beside a room rounded down, in the
// need's unit with three significant figures, so that a need larger than
// the room always reads larger.
#include "simulator/size_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace vorlan2;

namespace {

constexpr std::size_t kB = std::size_t{1} << 10;
constexpr std::size_t MB = std::size_t{1} << 20;
constexpr std::size_t GB = std::size_t{1} << 30;

TEST(SizeAgainstRoom, NeedReadsLargerThanTheRoomInOneUnit) {
    const struct {
        std::size_t need, room;
        const char* need_text;
        const char* room_text;
    } cases[] = {
        // What the old messages wrote as "0 MB, more than the 0 MB" and "4 MB, more than the 4 MB".
        {40 * kB, 12 * kB + 100, "40.0 kB", "12.0 kB"},
        {4 * MB + 1, 4 * MB, "4.01 MB", "4.00 MB"},
        {4 * MB, 4 * MB - 1, "4.00 MB", "3.99 MB"},
        // 2,400,000 haplotypes of 32 words: 585.9375 MB.
        {614400000, 254 * MB + MB / 2, "586 MB", "254 MB"},
        {69 * MB + MB / 3, 64 * MB, "69.4 MB", "64.0 MB"},
        {999 * MB + 1, 999 * MB, "1000 MB", "999 MB"},
        {5 * GB + 600 * MB, 2 * GB, "5.59 GB", "2.00 GB"},
        {18794776749696, 22 * GB, "17.1 TB", "0.0 TB"},
        {700, 512, "700 bytes", "512 bytes"},
        {1, 0, "1 byte", "0 bytes"},
        {SIZE_MAX, 256 * MB, "more than 2^64 bytes", "256 MB"},
        {SIZE_MAX, 63 * MB + 999 * kB, "more than 2^64 bytes", "63.9 MB"},
    };
    for (const auto& c : cases) {
        const SizeAgainstRoom sizes = size_against_room(c.need, c.room);
        EXPECT_EQ(sizes.need, c.need_text) << c.need << " against " << c.room;
        EXPECT_EQ(sizes.room, c.room_text) << c.need << " against " << c.room;
    }
}

// The numbers as written are in one unit, and the need's is larger.
TEST(SizeAgainstRoom, AnyNeedAboveTheRoomReadsLarger) {
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // Sizes of every magnitude; rooms far below the need and just below it.
        const std::size_t need = 2 + (next() >> (1 + next() % 63));
        const std::size_t below = next() % (i % 2 == 0 ? need : std::min<std::size_t>(need - 1, 3));
        const std::size_t room = need - 1 - below;
        const SizeAgainstRoom sizes = size_against_room(need, room);
        // The unit, "1 byte" read as "bytes".
        const auto unit = [](const std::string& text) {
            const std::string word = text.substr(text.find(' ') + 1);
            return word == "byte" ? "bytes" : word;
        };
        ASSERT_EQ(unit(sizes.need), unit(sizes.room)) << need << " " << room;
        ASSERT_GT(std::stod(sizes.need), std::stod(sizes.room)) << sizes.need << " against " << sizes.room;
    }
}

}  // namespace
