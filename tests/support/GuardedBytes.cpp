/*
 * Maps whole pages plus one inaccessible page and places the copy flush against that last page.
 */
#include "tests/support/GuardedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace test {

GuardedBytes::GuardedBytes(const std::vector<std::uint8_t>& bytes) : m_size(static_cast<std::uint32_t>(bytes.size())) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with pages of 4096, 5000 bytes get 8192 readable ones, a mapping
    // of 12288, and data that starts at offset 3192.
    const std::size_t readable = (bytes.size() + page - 1) / page * page;
    m_mappingSize = readable + page;
    void* mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        ADD_FAILURE() << "no mapping for guarded bytes";
        m_mappingSize = 0;
        return;
    }
    m_mapping = static_cast<std::uint8_t*>(mapping);
    EXPECT_EQ(::mprotect(m_mapping + readable, page, PROT_NONE), 0);
    std::uint8_t* data = m_mapping + readable - bytes.size();
    // An empty vector may have a null data pointer, which memcpy must not get; the data then
    // points at the guard page itself.
    if (!bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    m_data = data;
}

GuardedBytes::~GuardedBytes() {
    if (m_mapping != nullptr) {
        ::munmap(m_mapping, m_mappingSize);
    }
}

}  // namespace test
