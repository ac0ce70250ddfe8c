// Units and decimals chosen by integer arithmetic, so that the rounding
// directions hold exactly, whatever the size.
#include "simulator/size_text.h"

#include <cstdint>
#include <limits>

namespace vorlan2 {

namespace {

using Wide = unsigned __int128;

constexpr const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};

std::uint64_t power_of_ten(int decimals) {
    std::uint64_t power = 1;
    for (int d = 0; d < decimals; ++d) power *= 10;
    return power;
}

// The unit (an index of units) whose value of the size lies in [1, 1024).
int unit_of(std::size_t bytes) {
    int unit = 0;
    for (std::size_t rest = bytes; rest >= 1024 && unit + 1 < static_cast<int>(std::size(units)); rest /= 1024) ++unit;
    return unit;
}

Wide unit_bytes(int unit) { return Wide{1} << (10 * unit); }

// Decimals that give the size three significant figures in the unit.
int significant_decimals(std::size_t bytes, int unit) {
    if (unit == 0) return 0;
    const Wide value = Wide{bytes} / unit_bytes(unit);
    return value >= 100 ? 0 : value >= 10 ? 1 : 2;
}

// The size in the unit with the decimals as an integer count of its last
// place, rounded down or up.
enum class Rounding { down, up };
Wide scaled(std::size_t bytes, int unit, int decimals, Rounding rounding) {
    const Wide numerator = Wide{bytes} * power_of_ten(decimals);
    const Wide divisor = unit_bytes(unit);
    return numerator / divisor + (rounding == Rounding::up && numerator % divisor != 0);
}

std::string decimal_text(Wide value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::string written(Wide count, int unit, int decimals) {
    std::string digits = decimal_text(count);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    if (unit == 0 && count == 1) return digits + " byte";
    return digits + " " + units[unit];
}

// Rounded down, with three significant figures in its own unit.
std::string rounded_down_text(std::size_t bytes) {
    const int unit = unit_of(bytes);
    const int decimals = significant_decimals(bytes, unit);
    return written(scaled(bytes, unit, decimals, Rounding::down), unit, decimals);
}

}  // namespace

SizeAgainstRoom size_against_room(std::size_t need, std::size_t room) {
    if (need == std::numeric_limits<std::size_t>::max()) return {"more than 2^64 bytes", rounded_down_text(room)};
    // need > room gives need * s > room * s at any scale s, so the one
    // rounded up is larger than the other rounded down.
    const int unit = unit_of(need);
    const int decimals = significant_decimals(need, unit);
    return {written(scaled(need, unit, decimals, Rounding::up), unit, decimals),
            written(scaled(room, unit, decimals, Rounding::down), unit, decimals)};
}

}  // namespace vorlan2
