#include "mask/mask_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/codes.h"
#include "core/console_text.h"
#include "core/native_path.h"

namespace {

constexpr size_t WINDOW_SIZE = 1 << 20;

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

int read_error(const mask_copier& c, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: ダンプファイル読み込みエラー (\"%s\")", c.in_name.c_str());
    return RTN_READ;
}

int write_error(const mask_copier& c, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: 書き込みダンプファイル書き込みエラー (\"%s\")", c.out_name.c_str());
    return RTN_WRITE;
}

// Reads n more input bytes behind the held ones, moving the held bytes to the window's
// start first when the room behind them is short.
int read_more(mask_copier* c, size_t n, char* message, size_t size)
{
    if (c->end + n > c->window.size()) {
        std::memmove(c->window.data(), c->window.data() + c->begin, c->end - c->begin);
        c->end -= c->begin;
        c->begin = 0;
        if (c->end + n > c->window.size()) c->window.resize(c->end + n);
    }
    uint64_t at = c->written + (c->end - c->begin);
    while (n > 0) {
        ssize_t got = pread(c->in_fd, c->window.data() + c->end, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return read_error(*c, message, size);
        c->end += static_cast<size_t>(got);
        at += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return RTN_OK;
}

int write_all(mask_copier* c, const uint8_t* bytes, size_t n, char* message, size_t size)
{
    while (n > 0) {
        ssize_t put = write(c->out_fd, bytes, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return write_error(*c, message, size);
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return RTN_OK;
}

// Writes the first n held bytes.
int write_held(mask_copier* c, size_t n, char* message, size_t size)
{
    int rc = write_all(c, c->window.data() + c->begin, n, message, size);
    if (rc != RTN_OK) return rc;
    c->begin += n;
    c->written += n;
    if (c->begin == c->end) c->begin = c->end = 0;
    return RTN_OK;
}

int behind_message(const mask_copier& c, uint64_t offset, char* message, size_t size)
{
    std::snprintf(message, size, "ERROR: 内部処理エラー(mask_copier offset=%llx written=%llx)", ull(offset),
                  ull(c.written));
    return RTN_ERROR;
}

}  // namespace

mask_copier::~mask_copier()
{
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
    if (!temp_path.empty()) unlink(temp_path.c_str());
}

int mask_copier_open(mask_copier* c, const char* in_name, const char* out_name, char* message, size_t size)
{
    c->in_name = path_for_message(in_name);
    c->out_name = path_for_message(out_name);
    c->in_fd = open(native_path(in_name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (c->in_fd < 0 || fstat(c->in_fd, &st) != 0) {
        std::snprintf(message, size, "ERROR: ダンプファイルオープンエラー (\"%s\")", c->in_name.c_str());
        return RTN_OPEN;
    }
    c->in_size = static_cast<uint64_t>(st.st_size);
    c->out_path = native_path(out_name);
    std::string temp = c->out_path + ".qlmXXXXXX";
    c->out_fd = mkstemp(temp.data());
    if (c->out_fd < 0) {
        std::snprintf(message, size, "ERROR: 書き込みダンプファイルオープンエラー (\"%s\")", c->out_name.c_str());
        return RTN_OPEN;
    }
    c->temp_path = temp;
    c->window.assign(WINDOW_SIZE, 0);
    return RTN_OK;
}

int mask_copier_write_to(mask_copier* c, uint64_t offset, char* message, size_t size)
{
    if (offset < c->written) return behind_message(*c, offset, message, size);
    if (offset > c->in_size) return read_error(*c, message, size);
    uint64_t n = offset - c->written;
    size_t held = c->end - c->begin;
    if (n <= held) return write_held(c, static_cast<size_t>(n), message, size);
    int rc = write_held(c, held, message, size);
    // Bytes nobody changes go straight through the window.
    while (rc == RTN_OK && c->written < offset) {
        uint64_t left = offset - c->written;
        size_t step = left < c->window.size() ? static_cast<size_t>(left) : c->window.size();
        rc = read_more(c, step, message, size);
        if (rc == RTN_OK) rc = write_held(c, step, message, size);
    }
    return rc;
}

int mask_copier_hold(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, char* message, size_t size)
{
    if (offset < c->written) return behind_message(*c, offset, message, size);
    if (offset > c->in_size || n > c->in_size - offset) return read_error(*c, message, size);
    if (offset + n > c->written + (c->end - c->begin)) {
        int rc = mask_copier_write_to(c, offset, message, size);
        if (rc != RTN_OK) return rc;
        // Read ahead as far as the window goes: the next values are usually close by.
        size_t held = c->end - c->begin;
        size_t room = std::max(c->window.size(), n) - held;
        uint64_t left = c->in_size - c->written - held;
        rc = read_more(c, static_cast<size_t>(room < left ? room : left), message, size);
        if (rc != RTN_OK) return rc;
    }
    *bytes = c->window.data() + c->begin + (offset - c->written);
    return RTN_OK;
}

int mask_copier_finish(mask_copier* c, char* message, size_t size)
{
    int rc = mask_copier_write_to(c, c->in_size, message, size);
    if (rc != RTN_OK) return rc;
    struct stat st {};
    if (fstat(c->out_fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != c->in_size || c->written != c->in_size) {
        uint64_t out = static_cast<uint64_t>(st.st_size);
        std::snprintf(message, size,
                      "ERROR: 内部処理エラー(ダンプファイルサイズ不一致\n[%s]\n[%s])\n"
                      "ダンプファイルサイズ       =%lld (0x%llx)\n"
                      "マスクダンプファイルサイズ =%lld (0x%llx)",
                      c->in_name.c_str(), c->out_name.c_str(), static_cast<long long>(c->in_size), ull(c->in_size),
                      static_cast<long long>(out), ull(out));
        return RTN_ERROR;
    }
    // mkstemp() made the file private; a dump written by the filter is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    int closed = close(c->out_fd);
    c->out_fd = -1;
    if (closed != 0 || chmod(c->temp_path.c_str(), 0666 & ~mask) != 0 ||
        rename(c->temp_path.c_str(), c->out_path.c_str()) != 0) {
        return write_error(*c, message, size);
    }
    c->temp_path.clear();
    return RTN_OK;
}
