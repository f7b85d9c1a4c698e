/*
 * Provides write streams whose file is created or emptied only when the first bytes reach it.
 * lazy_fopen checks the path and puts a lazy_target behind a stdio stream; flushing calls
 * lazy_write, which opens the file through ensure_open, and closing the stream frees the target in
 * lazy_close. lazy_create and lazy_descriptor find the target in a shared map to open the file
 * sooner.
 */
#include "core/lazy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

struct lazy_target {
    std::string path;
    int fd = -1;
};

// The streams lazy_fopen made and not yet closed, so that lazy_create finds their target.
std::mutex open_lock;
// Callers hold open_lock for as long as they use the map.
std::map<FILE*, lazy_target*>& open_targets()
{
    static std::map<FILE*, lazy_target*> targets;
    return targets;
}

// Opened as fopen(path, "wb") would: created with 0666 less the umask, or emptied.
bool ensure_open(lazy_target& t)
{
    // Opening again would empty the file through O_TRUNC.
    if (t.fd >= 0) return true;
    t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return t.fd >= 0;
}

ssize_t lazy_write(void* cookie, const char* buf, size_t size)
{
    auto* t = static_cast<lazy_target*>(cookie);
    if (size == 0) return 0;
    if (!ensure_open(*t)) return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(t->fd, buf + done, size - done);
        if (n < 0) {
            // A write interrupted by a signal is repeated, and a partial one goes on from `done`.
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int lazy_close(void* cookie)
{
    auto* t = static_cast<lazy_target*>(cookie);
    int rc = t->fd >= 0 ? ::close(t->fd) : 0;
    {
        std::lock_guard<std::mutex> hold(open_lock);
        auto& targets = open_targets();
        // Searched by target, since the cookie does not know its FILE. The entry must go before
        // the delete, or a lookup could reach freed memory.
        for (auto it = targets.begin(); it != targets.end(); ++it) {
            if (it->second == t) {
                targets.erase(it);
                break;
            }
        }
    }
    delete t;
    return rc;
}

// What fopen() would refuse at once: a folder that is missing or not writable, a file
// that cannot be written, or a folder in the file's place.
bool writable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
    if (errno != ENOENT) return false;
    size_t slash = path.rfind('/');
    // "out.csv" checks ".", "/out.csv" checks "/" and "a/b.csv" checks "a".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

FILE* lazy_fopen(const std::string& path)
{
    if (!writable(path)) return nullptr;
    cookie_io_functions_t io{};
    io.write = lazy_write;
    io.close = lazy_close;
    auto* t = new lazy_target{path};
    FILE* fp = fopencookie(t, "wb", io);
    if (fp == nullptr) {
        // No stream exists to call lazy_close, so the target is freed here.
        delete t;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(open_lock);
    open_targets()[fp] = t;
    return fp;
}

int lazy_descriptor(FILE* fp)
{
    const int own = fileno(fp);
    // An ordinary stream has its own descriptor; a cookie stream gives -1 and goes on to the map.
    if (own >= 0) return own;
    std::lock_guard<std::mutex> hold(open_lock);
    auto it = open_targets().find(fp);
    // -2 means a stream unknown here, -1 a file that could not be opened.
    if (it == open_targets().end()) return -2;
    return ensure_open(*it->second) ? it->second->fd : -1;
}

bool lazy_create(FILE* fp)
{
    std::lock_guard<std::mutex> hold(open_lock);
    auto it = open_targets().find(fp);
    // A stream not in the map counts as created already.
    return it == open_targets().end() || ensure_open(*it->second);
}
