// JPEG encoding into memory.
#include "pictures/image.h"
#include "pictures/jpeg_errors.h"

#include <cstdlib>
#include <new>

namespace {

// This state belongs to qln_encode_jpeg rather than to encode, so it survives the longjmp out of
// libjpeg: after a failure the caller can still see whether there is an object to destroy and
// which buffer to free.
struct encode_job {
    jpeg_compress_struct cinfo;
    qln_jpeg_errors errors;
    bool created;
    unsigned char* buffer;  // libjpeg's, grown with malloc
    unsigned long size;
};

int encode(encode_job& job, const qln_image& image, int quality)
{
    jpeg_compress_struct& cinfo = job.cinfo;
    if (setjmp(job.errors.jump) != 0) {
        return QLN_PIC_ENCODE;
    }
    jpeg_create_compress(&cinfo);
    // Set once libjpeg has built the object, so that qln_encode_jpeg destroys it after success and
    // after a later jump alike.
    job.created = true;
    jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = image.components;
    cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation values within the 8 bits that baseline JPEG permits, even at low
    // quality.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = static_cast<size_t>(image.width) * image.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg only reads the row, whatever its pointer type says.
        JSAMPROW row = const_cast<unsigned char*>(image.pixels.data()) + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer address and size in the job, so
    // neither is used before this returns.
    jpeg_finish_compress(&cinfo);
    return 0;
}

}  // namespace

int qln_encode_jpeg(const qln_image& image, int quality, std::vector<unsigned char>& out)
{
    if (image.width <= 0 || image.height <= 0 || (image.components != 1 && image.components != 3) ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * image.components) {
        return QLN_PIC_ENCODE;
    }
    encode_job job{};
    job.cinfo.err = qln_jpeg_errors_setup(job.errors);
    int rc = encode(job, image, quality);
    if (job.created) {
        jpeg_destroy_compress(&job.cinfo);
    }
    if (rc == 0) {
        try {
            out.assign(job.buffer, job.buffer + job.size);
        } catch (const std::bad_alloc&) {
            rc = QLN_PIC_NOMEMORY;
        }
    }
    // jpeg_destroy_compress does not release the memory destination's buffer. It is freed here on
    // success and failure alike, after the copy; free accepts the null of a job that never got
    // one.
    std::free(job.buffer);
    return rc;
}
