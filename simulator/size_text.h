// Sizes of memory as a refusal writes them: a need beside the room it does
// not fit in, in one unit, precise enough for the difference to show.
#pragma once

#include <cstddef>
#include <string>

namespace vorlan2 {

// A need written beside the room it does not fit in.
struct SizeAgainstRoom {
    std::string need;
    std::string room;
};

// The need rounded up and the room rounded down, both in the need's unit
// (bytes, kB, MB, GB, TB, PB or EB, each 1024 of the one before) with three
// significant figures of the need: a need larger than the room shows larger.
// A need of SIZE_MAX, a sum that overflowed, is "more than 2^64 bytes", and
// the room then has three significant figures of its own.
SizeAgainstRoom size_against_room(std::size_t need, std::size_t room);

}  // namespace vorlan2
