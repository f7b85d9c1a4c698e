// GIF decoding: the first picture of the file, on a white screen of the file's size.
#include "core/codes.h"
#include "pictures/image.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <new>

namespace {

// The read position that read_memory advances; at never passes length, so the subtraction there
// cannot wrap.
struct gif_memory {
    const unsigned char* bytes;
    size_t length;
    size_t at;
};

int read_memory(GifFileType* gif, GifByteType* into, int n)
{
    auto* m = static_cast<gif_memory*>(gif->UserData);
    // Near the end fewer bytes are handed over than asked for, and the library sees the short
    // count as the end of the data.
    size_t count = std::min(static_cast<size_t>(n < 0 ? 0 : n), m->length - m->at);
    std::memcpy(into, m->bytes + m->at, count);
    m->at += count;
    return static_cast<int>(count);
}

struct gif_closer {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Skips an extension, noting the transparent colour of a graphics control block.
int read_extension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        return RTN_FORMAT;
    }
    // The first byte of a block is its length, and the contents follow it. A block too short for
    // the control fields is skipped without an error.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            // This is NO_TRANSPARENT_COLOR when the block declares none, so a later control block
            // replaces what an earlier one set.
            transparent = control.TransparentColor;
        }
    }
    // The remaining sub-blocks must be read up to the terminator, which comes back as null, or the
    // next record type would be read from the middle of this extension.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return RTN_FORMAT;
        }
    }
    return 0;
}

// Reads the picture's lines (in their interlaced order when so stored) onto the screen.
int read_picture(GifFileType* gif, int transparent, qln_image& screen)
{
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        return RTN_FORMAT;
    }
    const GifImageDesc& desc = gif->Image;
    // The picture's own colour map takes precedence over the one shared by the file.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || desc.Width <= 0 || desc.Height <= 0) {
        return RTN_FORMAT;
    }
    // The picture has its own size, separate from the screen's, so it needs its own limit before
    // the line buffer is made.
    if (static_cast<int64_t>(desc.Width) * desc.Height > QLN_MAX_PIXELS) {
        return RTN_OVERFLOW;
    }
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Interlaced lines arrive in four passes. For a height of 10 they are 0 and 8, then 4, then 2
    // and 6, then 1, 3, 5, 7 and 9.
    static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int first = desc.Interlace ? starts[pass] : 0, step = desc.Interlace ? steps[pass] : 1;
        for (int y = first; y < desc.Height; y += step) {
            // Lines below the screen are read as well, because the compressed data can only be
            // consumed in sequence.
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                return RTN_FORMAT;
            }
            int64_t sy = static_cast<int64_t>(desc.Top) + y;
            if (sy >= screen.height) {
                continue;
            }
            for (int x = 0; x < desc.Width; ++x) {
                int64_t sx = static_cast<int64_t>(desc.Left) + x;
                // Pixels beyond the right edge are dropped and transparent ones leave the white
                // screen showing. NO_TRANSPARENT_COLOR is negative and equals no pixel value.
                if (sx >= screen.width || line[x] == transparent) {
                    continue;
                }
                unsigned char* p = screen.pixels.data() + (static_cast<size_t>(sy) * screen.width + sx) * 3;
                // An index outside the colour map is drawn black instead of reading past the map.
                if (line[x] < map->ColorCount) {
                    const GifColorType& c = map->Colors[line[x]];
                    p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
            }
        }
    }
    return 0;
}

int decode(GifFileType* gif, qln_image& out)
{
    int rc = qln_image_allocate(out, gif->SWidth, gif->SHeight, 3);
    if (rc != 0) {
        return rc;
    }
    // The allocation fills with zeros, which would be black, so the screen is whitened before
    // anything is drawn.
    std::fill(out.pixels.begin(), out.pixels.end(), 255);
    int transparent = NO_TRANSPARENT_COLOR;
    while (true) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return RTN_FORMAT;
        }
        switch (record) {
        // Returning here keeps later frames out. Extensions read before this point have already
        // set transparent.
        case IMAGE_DESC_RECORD_TYPE: return read_picture(gif, transparent, out);
        case EXTENSION_RECORD_TYPE:
            if ((rc = read_extension(gif, transparent)) != 0) {
                return rc;
            }
            break;
        case TERMINATE_RECORD_TYPE: return RTN_FORMAT;  // no picture in it
        default: break;
        }
    }
}

}  // namespace

int qln_decode_gif(const unsigned char* bytes, size_t length, qln_image& out)
{
    if (bytes == nullptr) {
        return RTN_FORMAT;
    }
    // Declared before the handle so that it outlives it: the library holds a pointer to this
    // object until it is closed.
    gif_memory memory{bytes, length, 0};
    int error = 0;
    std::unique_ptr<GifFileType, gif_closer> gif(DGifOpen(&memory, read_memory, &error));
    if (gif == nullptr) {
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? QLN_PIC_NOMEMORY : RTN_FORMAT;
    }
    // Catches a failed allocation of the line buffer in read_picture; the handle is still closed
    // on the way out.
    try {
        return decode(gif.get(), out);
    } catch (const std::bad_alloc&) {
        return QLN_PIC_NOMEMORY;
    }
}
