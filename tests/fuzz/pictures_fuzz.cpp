// Pictures: any bytes through the kind recogniser, every size reader and the thumbnail of a
// LOB value. Besides crashes it checks that a thumbnail fills its box with its longer side,
// keeps a pixel on the shorter one, and decodes again to the size it was stated to have.
#include <algorithm>
#include <cstdint>

#include "fuzz_support.h"
#include "pictures/file_kinds.h"
#include "pictures/picture_size.h"
#include "pictures/thumbnail.h"

namespace {

constexpr int BOX = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qln_bytes_kind(data, size);
    for (int kind = QLN_KIND_BMP; kind <= QLN_KIND_WMF; ++kind) {
        int width = 0, height = 0;
        if (qln_picture_size(kind, data, size, width, height) == 0) {
            FUZZ_CHECK(width > 0 && height > 0);
        }
    }
    qln_thumbnail thumb;
    qln_lob_picture result = qln_lob_thumbnail(data, size, BOX, thumb);
    if (result != qln_lob_picture::thumbnail) {
        FUZZ_CHECK(thumb.jpeg.empty());
        return 0;
    }
    FUZZ_CHECK(std::max(thumb.width, thumb.height) == BOX && std::min(thumb.width, thumb.height) >= 1);
    qln_image again;
    FUZZ_CHECK(qln_decode_jpeg(thumb.jpeg.data(), thumb.jpeg.size(), 0, again) == 0);
    FUZZ_CHECK(again.width == thumb.width && again.height == thumb.height);
    return 0;
}
