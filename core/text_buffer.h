// A growing byte buffer that text is formatted into directly: a writer asks for room,
// writes through a plain pointer, and marks how far it got. One per output (or per
// batch of rows), reused row after row, so formatting allocates nothing once it has
// grown to the longest rows.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

class text_buffer {
public:
    // At least n free bytes behind the used ones. The pointer stays valid until the
    // next call that may grow the buffer (room, append).
    char* room(size_t n)
    {
        if (capacity_ - used_ < n) grow(n);
        return bytes_.get() + used_;
    }
    // The bytes up to `end`, a place inside the last room, are used.
    void use_to(const char* end) { used_ = static_cast<size_t>(end - bytes_.get()); }
    void append(const char* text, size_t n)
    {
        if (n == 0) return;
        std::memcpy(room(n), text, n);
        used_ += n;
    }
    void append(char c) { *room(1) = c, ++used_; }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    void clear() { used_ = 0; }
    // Empties the buffer and gives back memory above `keep` bytes that one long row took.
    void reset(size_t keep)
    {
        used_ = 0;
        if (capacity_ > keep) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    void grow(size_t n)
    {
        size_t capacity = capacity_ == 0 ? 4096 : capacity_;
        while (capacity - used_ < n) capacity *= 2;
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (used_ > 0) std::memcpy(bytes.get(), bytes_.get(), used_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;
    size_t used_ = 0;
    size_t capacity_ = 0;
};
