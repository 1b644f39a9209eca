/*
 * Re-encodes a picture at shrinking sides until the bytes fit.
 */
#include "app/controller/PictureFitting.h"

namespace controller {

std::string EncodeToFit(const std::function<std::string(int side)>& encode, const PictureSides& sides,
                        std::size_t limit) {
    for (int side = sides.first; side >= sides.smallest && side > 0; side -= sides.step) {
        std::string bytes = encode(side);
        if (!bytes.empty() && bytes.size() <= limit) {
            return bytes;
        }
        // Without a positive step the side would never shrink, so only the first is tried.
        if (sides.step <= 0) {
            break;
        }
    }
    return {};
}

}  // namespace controller
