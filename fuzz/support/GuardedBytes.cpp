/*
 * Maps one fixed area of memory followed by a page without access and puts each copy flush against
 * that page. `Place` moves m_placed and `Shared` hands out that same pointer, so both results
 * point into the mapping and hold until the next `Place` or the destructor.
 */
#include "fuzz/support/GuardedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

GuardedBytes::GuardedBytes() {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_mappingSize = kCapacity + page;
    void* mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED || ::mprotect(static_cast<std::uint8_t*>(mapping) + kCapacity, page, PROT_NONE) != 0) {
        std::perror("guard page");
        std::abort();
    }
    m_mapping = static_cast<std::uint8_t*>(mapping);
    m_placed = m_mapping + kCapacity;
}

GuardedBytes::~GuardedBytes() {
    ::munmap(m_mapping, m_mappingSize);
}

std::span<const std::uint8_t> GuardedBytes::Place(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kCapacity) {
        std::fprintf(stderr, "GuardedBytes: %zu bytes do not fit\n", bytes.size());
        std::abort();
    }
    // Counting back from the guard page puts the last byte right before it: 16 bytes start at
    // offset 1048560 of 1048576.
    m_placed = m_mapping + kCapacity - bytes.size();
    std::copy(bytes.begin(), bytes.end(), m_placed);
    return {m_placed, bytes.size()};
}

std::shared_ptr<std::uint8_t[]> GuardedBytes::Shared() const {
    // The empty deleter is needed because this memory belongs to the mapping, which the destructor
    // unmaps.
    return std::shared_ptr<std::uint8_t[]>(m_placed, [](std::uint8_t*) {});
}

}  // namespace fuzz
