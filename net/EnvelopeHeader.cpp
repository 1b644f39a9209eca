/*
 * Finds and reads the text header in front of an envelope's body. The scan tells a caller with a
 * growing buffer whether a whole header has arrived; the parse then finds the end again, walks the
 * lines and stores each known key through tables that map it to a field of the header. Short texts
 * are copied into the header, while the range keys keep only offsets into the same bytes. The scan
 * checks just the magic and the end marker, so a header it calls complete can still fail to parse.
 */
#include "net/EnvelopeHeader.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "MB";

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The colon counts as a separator, so a key ends at a blank or at its ":", and stray colons before
// a key are skipped.
bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || IsLineBreak(c) || c == ':';
}

// The position of the closing empty line and the length of its marker.
std::optional<std::pair<std::size_t, std::size_t>> FindHeaderEnd(std::string_view text, std::size_t from) {
    const std::size_t lf = text.find("\n\n", from);
    const std::size_t crlf = text.find("\r\n\r\n", from);
    if (lf == std::string_view::npos && crlf == std::string_view::npos) {
        return std::nullopt;
    }
    // npos is the largest value, so a marker that was not found loses the comparison. In
    // "MB\nct:x\n\n" lf is 7 and crlf is npos, which gives position 7 and length 2.
    return lf < crlf ? std::pair{lf, std::size_t{2}} : std::pair{crlf, std::size_t{4}};
}

// Reads a decimal as atoi does (optional sign, digits up to the first other character, none gives 0), but a
// value beyond the range of int is no value at all rather than undefined.
std::optional<int> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps the value far below the limit of long long. One more
        // than INT_MAX is let through here because -2147483648 is a valid int; the check after the
        // sign is applied refuses the positive 2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The four entry types pair a key with a member pointer, so a new key of an existing kind needs
// only a table row. The type of the table decides how the value is read.
struct TextKey {
    std::string_view key;
    std::string EnvelopeHeader::*field;
    std::size_t limit;
};
struct RangeKey {
    std::string_view key;
    BufferRange EnvelopeHeader::*field;
};
struct FlagKey {
    std::string_view key;
    bool EnvelopeHeader::*field;
};
struct LengthKey {
    std::string_view key;
    int EnvelopeHeader::*field;
};

// The keys the reader knows; every other key is skipped, "id", "ki" and "jl" among them.
using H = EnvelopeHeader;
constexpr TextKey kTextKeys[] = {
    {"ct", &H::ct, H::kTextLimit}, {"un", &H::un, H::kTextLimit}, {"nw", &H::nw, H::kTextLimit},
    {"ch", &H::ch, H::kTextLimit}, {"cid", &H::cid, H::kIdLimit}, {"rid", &H::rid, H::kIdLimit},
    {"rt", &H::rt, H::kTextLimit}, {"cmd", &H::cmd, H::kIdLimit}, {"res", &H::res, H::kTextLimit},
    {"mid", &H::mid, H::kIdLimit}, {"pid", &H::pid, H::kIdLimit}, {"dur", &H::dur, H::kIdLimit},
};
constexpr RangeKey kRangeKeys[] = {{"key", &H::key}, {"to", &H::to}, {"sign", &H::sign}};
constexpr FlagKey kFlagKeys[] = {{"ka", &H::ka}, {"c", &H::c}};
constexpr LengthKey kLengthKeys[] = {{"cl", &H::cl}, {"ocl", &H::ocl}, {"icl", &H::icl}};

// Turns "not in the table" into a null pointer, which lets Store chain its lookups as conditions.
template <class Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], std::string_view key) {
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const Entry& e) { return e.key == key; });
    return found != std::end(table) ? found : nullptr;
}

// Holds a view of the text and a reference to the header, so both must outlive the reader. When a
// key appears twice, the later line overwrites the earlier one.
class HeaderReader {
public:
    HeaderReader(std::string_view text, EnvelopeHeader& header) : m_text(text), m_header(header) {}

    // One "key:value" line; `valueOffset` is where the value stands in the text. False when it is malformed.
    bool Store(std::string_view key, std::string_view value, std::size_t valueOffset) {
        if (const TextKey* entry = Find(kTextKeys, key)) {
            (m_header.*entry->field).assign(value.substr(0, entry->limit));
        } else if (const RangeKey* entry = Find(kRangeKeys, key)) {
            // The offset counts from the start of the whole text, magic included, and so applies
            // directly to the bytes given to the parser.
            m_header.*entry->field = {valueOffset, value.size()};
        } else if (const FlagKey* entry = Find(kFlagKeys, key)) {
            const std::optional<int> number = ParseInteger(value);
            // A number too large for int counts as set, while a value without digits reads as 0
            // and clears the flag.
            m_header.*entry->field = !number || *number != 0;
        } else if (const LengthKey* entry = Find(kLengthKeys, key)) {
            const std::optional<int> number = ParseInteger(value);
            // One bad length fails the whole header, unlike an unknown key, which is passed over
            // below.
            if (!number || *number < 0) {
                return false;
            }
            m_header.*entry->field = *number;
        }
        return true;
    }

    // Walks the lines between the magic line and the closing empty line.
    bool ReadLines(std::size_t begin, std::size_t end) {
        std::size_t position = begin;
        while (true) {
            // This skips the rest of the previous line break, empty lines and indentation alike,
            // which is why CR, LF and CR LF need no separate handling.
            while (position < end && IsSeparator(m_text[position])) {
                ++position;
            }
            if (position >= end) {
                return true;
            }
            const std::size_t keyEnd = FindIf(position, end, IsSeparator);
            // A key must be followed on its line by something: a blank or the ":" before its value.
            if (keyEnd >= end || IsLineBreak(m_text[keyEnd])) {
                return false;
            }
            // Only the first colon splits the line. For "ct: a:b" the key is "ct", the search
            // starts at the character that ended it, and the value is "a:b".
            const std::size_t lineEnd = FindIf(keyEnd, end, IsLineBreak);
            const std::size_t colon = m_text.substr(keyEnd, lineEnd - keyEnd).find(':');
            // Without a colon the value is empty and stands at the line's end, so "ct text" stores
            // an empty ct.
            std::size_t valueBegin = colon == std::string_view::npos ? lineEnd : keyEnd + colon + 1;
            // Blanks are trimmed only in front of the value; those behind it stay part of it.
            while (valueBegin < lineEnd && (m_text[valueBegin] == ' ' || m_text[valueBegin] == '\t')) {
                ++valueBegin;
            }
            if (!Store(m_text.substr(position, keyEnd - position), m_text.substr(valueBegin, lineEnd - valueBegin),
                       valueBegin)) {
                return false;
            }
            // The key holds at least one character, so this always moves forward and the loop
            // ends.
            position = lineEnd;
        }
    }

private:
    // Gives `end` when nothing matches, so a last line without a line break ends at the header's
    // end.
    template <class Predicate>
    std::size_t FindIf(std::size_t from, std::size_t end, Predicate predicate) const {
        const auto found = std::find_if(m_text.begin() + from, m_text.begin() + end, predicate);
        return static_cast<std::size_t>(found - m_text.begin());
    }

    std::string_view m_text;
    EnvelopeHeader& m_header;
};

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

HeaderScan net::ScanEnvelopeHeader(std::span<const std::uint8_t> bytes, std::size_t searchFrom) {
    const std::string_view text = AsText(bytes);
    // Only as many bytes as have arrived are compared, so an empty buffer or a lone "M" is
    // Incomplete rather than refused.
    const std::size_t compared = std::min(text.size(), kMagic.size());
    if (text.substr(0, compared) != kMagic.substr(0, compared)) {
        return HeaderScan::NotAnEnvelope;
    }
    // A marker may be split between two reads. A caller that resumes must therefore start at least
    // 3 bytes before the old end, or it can miss a "\r\n\r\n" whose first part came earlier.
    return FindHeaderEnd(text, std::max<std::size_t>(searchFrom, 1)) ? HeaderScan::Complete : HeaderScan::Incomplete;
}

bool net::ParseEnvelopeHeader(std::span<const std::uint8_t> bytes, EnvelopeHeader& header, std::size_t& bodyOffset) {
    // The reset comes before every check, so after a failure the header may hold defaults or the
    // lines read up to the bad one, while `bodyOffset` is left unchanged.
    header = EnvelopeHeader{};
    const std::string_view text = AsText(bytes);
    const auto end = FindHeaderEnd(text, 1);
    if (!text.starts_with(kMagic) || !end) {
        return false;
    }
    if (!HeaderReader(text, header).ReadLines(kMagic.size(), end->first)) {
        return false;
    }
    // For "MB\nct:x\n\n" this is 7 + 2 = 9, the first byte of the body.
    bodyOffset = end->first + end->second;
    return true;
}

bool net::IsHeaderValueText(std::string_view value) {
    // The explicit length 3 is needed to include the NUL, at which a plain C string would end.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}
