// The thumbnail of one LOB value, or the reason its cell shows a marker instead.
#include "pictures/file_kinds.h"
#include "pictures/thumbnail.h"

qln_lob_picture qln_lob_thumbnail(const unsigned char* bytes, size_t length, int box, qln_thumbnail& out)
{
    out = qln_thumbnail{};
    int kind = qln_bytes_kind(bytes, length);
    std::vector<unsigned char> converted;
    // Points at the caller's bytes for a JPEG, or into `converted` after a re-encoding, so
    // `converted` has to live until the thumbnail is made.
    const unsigned char* jpeg = bytes;
    size_t jpeg_length = length;
    int rc = 0;
    switch (kind) {
    case QLN_KIND_JPEG: break;
    case QLN_KIND_BMP:
    case QLN_KIND_PNG:
    case QLN_KIND_GIF:
    case QLN_KIND_TIFF:
        rc = convert_image(bytes, length, QLN_KIND_JPEG, converted);
        // Taken after the conversion, because filling the vector gives it new storage.
        jpeg = converted.data();
        jpeg_length = converted.size();
        break;
    default: return qln_lob_picture::not_image;
    }
    if (rc == 0) {
        rc = make_jpeg_thumbnail(box, jpeg, jpeg_length, out.jpeg, out.width, out.height);
    }
    if (rc == QLN_PIC_NOMEMORY) {
        return qln_lob_picture::no_memory;
    }
    if (rc != 0) {
        // Drops whatever a failed step left behind, so a cell without a picture has an empty
        // thumbnail.
        out = qln_thumbnail{};
        return qln_lob_picture::not_image;
    }
    // A thumbnail of exactly QLN_MAX_THUMBNAIL bytes still passes. For too_long, `out` keeps the
    // oversized JPEG and its size.
    return out.jpeg.size() > QLN_MAX_THUMBNAIL ? qln_lob_picture::too_long : qln_lob_picture::thumbnail;
}
