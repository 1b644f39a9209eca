/*
 * Remembers a variable's earlier value, or its absence, and restores that on destruction.
 */
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace test {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        // Copied, as the change below may invalidate getenv's pointer.
        m_previous = old;
    }
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    m_previous ? ::setenv(m_name.c_str(), m_previous->c_str(), 1) : ::unsetenv(m_name.c_str());
}

}  // namespace test
