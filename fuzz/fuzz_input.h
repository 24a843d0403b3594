#pragma once

// What the fuzz harnesses share: a failed check ends the run as a crash, so that the fuzzer keeps
// the input; and the small line-based plans some inputs start with.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

// The input's first line (without its line break), taken off the input.
inline std::string_view takeLine(std::string_view &input) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

// The decimal numbers of the line, in order; a "-" stands for a number left out. Anything else
// separates them.
inline std::vector<std::optional<std::uint64_t>> numbersOrGaps(std::string_view line) {
    std::vector<std::optional<std::uint64_t>> values;
    const char *at = line.data();
    const char *end = line.data() + line.size();
    while (at < end) {
        std::uint64_t value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error == std::errc())
            values.push_back(value);
        else if (*at == '-')
            values.push_back(std::nullopt);
        at = next == at ? at + 1 : next;
    }
    return values;
}

// The decimal numbers of the line, in order; anything else separates them.
inline std::vector<std::uint64_t> numbers(std::string_view line) {
    std::vector<std::uint64_t> values;
    for (const std::optional<std::uint64_t> value : numbersOrGaps(line)) {
        if (value)
            values.push_back(*value);
    }
    return values;
}
