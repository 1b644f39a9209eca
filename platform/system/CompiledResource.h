#pragma once

#include <cstddef>
#include <span>

// The form in which the build compiles the program's resources in (cmake/Resources.cmake writes the definitions).

namespace plat::detail {

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

struct CompiledResource {
    const char* type;
    unsigned id;
    const ResourceBytes* bytes;
};

// Every resource of the program, defined by the generated table.
std::span<const CompiledResource> CompiledResources();

}  // namespace plat::detail
