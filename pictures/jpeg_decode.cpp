// JPEG decoding with DCT scaling; CMYK and YCCK pictures are turned into RGB.
#include "core/codes.h"
#include "pictures/image.h"
#include "pictures/jpeg_errors.h"

#include <algorithm>

namespace {

// Beyond this many pixels a JPEG is not decoded even reduced: progressive pictures keep every
// coefficient of the full size in memory.
constexpr int64_t MAX_SOURCE_PIXELS = QLN_MAX_PIXELS * 4;
constexpr long MAX_DECODER_MEMORY = 1L << 30;

// Everything a jump back from libjpeg may find changed lives here, outside the frame that
// called setjmp.
struct decode_job {
    jpeg_decompress_struct cinfo;
    qln_jpeg_errors errors;
    bool created;
    int failure;   // what a jump back means at the current step
    bool cmyk;
    bool inverted; // Adobe's CMYK stores ink as 255 - amount
};

int decode(decode_job& job, const unsigned char* bytes, size_t length, int box, qln_image& out)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.errors.jump) != 0) {
        return job.failure;
    }
    jpeg_create_decompress(&cinfo);
    job.created = true;
    cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        return RTN_FORMAT;
    }
    job.failure = RTN_UNSUPPORTED;
    if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > MAX_SOURCE_PIXELS) {
        return RTN_OVERFLOW;
    }
    if (cinfo.num_components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (cinfo.num_components == 3) {
        cinfo.out_color_space = JCS_RGB;
    } else if (cinfo.num_components == 4 && (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)) {
        cinfo.out_color_space = JCS_CMYK;
        job.cmyk = true;
        job.inverted = cinfo.saw_Adobe_marker;
    } else {
        return RTN_UNSUPPORTED;
    }
    unsigned longer = std::max(cinfo.image_width, cinfo.image_height);
    unsigned n = box > 0 ? longer / static_cast<unsigned>(box) : 0;
    if (n > 1) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = n;
    }
    jpeg_start_decompress(&cinfo);
    job.failure = QLN_PIC_SCANLINE;
    int rc = qln_image_allocate(out, static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                                cinfo.output_components);
    if (rc != 0) {
        return rc;
    }
    size_t stride = static_cast<size_t>(out.width) * out.components;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + stride * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            return QLN_PIC_SCANLINE;
        }
    }
    // Whatever follows the last scanline does not change the picture.
    jpeg_abort_decompress(&cinfo);
    return 0;
}

void cmyk_to_rgb(qln_image& image, bool inverted)
{
    unsigned char* p = image.pixels.data();
    size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i) {
        unsigned c = p[4 * i], m = p[4 * i + 1], y = p[4 * i + 2], k = p[4 * i + 3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        // Written in place: pixel i's three bytes never reach beyond pixel i's four.
        p[3 * i] = static_cast<unsigned char>(c * k / 255);
        p[3 * i + 1] = static_cast<unsigned char>(m * k / 255);
        p[3 * i + 2] = static_cast<unsigned char>(y * k / 255);
    }
    image.pixels.resize(count * 3);
    image.components = 3;
}

}  // namespace

int qln_decode_jpeg(const unsigned char* bytes, size_t length, int box, qln_image& out)
{
    if (bytes == nullptr || length == 0) {
        return RTN_FORMAT;
    }
    decode_job job{};
    job.failure = RTN_FORMAT;
    job.cinfo.err = qln_jpeg_errors_setup(job.errors);
    int rc = decode(job, bytes, length, box, out);
    if (job.created) {
        jpeg_destroy_decompress(&job.cinfo);
    }
    if (rc == 0 && job.cmyk) {
        cmyk_to_rgb(out, job.inverted);
    }
    return rc;
}
