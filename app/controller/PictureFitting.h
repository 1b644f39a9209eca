#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace controller {

// The sides a shared picture is tried at: from `first` down by `step` to `smallest`, which is tried last.
struct PictureSides {
    int first;
    int step;
    int smallest;
};

// The encoding at the largest of the sides that takes at most `limit` bytes; empty when none does, so that a
// picture is never encoded at a side of 0 or below the smallest.
std::string EncodeToFit(const std::function<std::string(int side)>& encode, const PictureSides& sides,
                        std::size_t limit);

}  // namespace controller
