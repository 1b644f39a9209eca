#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A program version: dot-separated unsigned numbers. Positions one version lacks count as 0, so 2.5 and 2.5.0
// are equal and 2.5.3 is newer than 2.5.
class CVersion {
public:
    CVersion() = default;
    explicit CVersion(std::vector<std::uint32_t> numbers) : m_numbers(std::move(numbers)) {}

    // Reads a number at the start of `text` and after every "."; what follows a number up to the next "." is
    // ignored, a position without digits counts as 0 and a number past the range of 32 bits as its largest value.
    // An empty text gives an empty version.
    static CVersion Parse(std::string_view text);
    static CVersion Parse(std::wstring_view text);

    bool IsEmpty() const { return m_numbers.empty(); }
    const std::vector<std::uint32_t>& Numbers() const { return m_numbers; }
    // The numbers joined with ".".
    std::string Format() const;

    std::strong_ordering operator<=>(const CVersion& other) const;
    bool operator==(const CVersion& other) const { return (*this <=> other) == 0; }

private:
    std::vector<std::uint32_t> m_numbers;
};
