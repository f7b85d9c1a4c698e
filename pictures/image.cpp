/*
 * Sizes a picture's buffer and zeroes it, recording the dimensions only once the allocation has
 * succeeded, so a refused or failed request leaves the previous dimensions in place.
 */
#include "pictures/image.h"

#include "core/codes.h"

#include <new>

int qln_image_allocate(qln_image& image, int width, int height, int components)
{
    if (width <= 0 || height <= 0) {
        return RTN_FORMAT;
    }
    if (static_cast<int64_t>(width) * height > QLN_MAX_PIXELS) {
        return RTN_OVERFLOW;
    }
    try {
        image.pixels.assign(static_cast<size_t>(width) * height * components, 0);
    } catch (const std::bad_alloc&) {
        return QLN_PIC_NOMEMORY;
    }
    image.width = width;
    image.height = height;
    image.components = components;
    return 0;
}
