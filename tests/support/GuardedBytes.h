#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test {

// A copy of some bytes that ends right before a page no one may read, so that a read past the end faults at once
// even inside a library that the sanitizers do not watch.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const std::uint8_t* Data() const { return m_data; }
    std::uint32_t Size() const { return m_size; }

private:
    std::uint8_t* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    const std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
};

}  // namespace test
