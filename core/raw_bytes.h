// Byte buffers that grow without filling the new bytes. The walks size their row and
// statement buffers for the largest row and statement a dump may hold (megabytes), yet a
// run writes only the few kilobytes its rows take: zero-filling them cost more than the
// conversion of a small dump. Readers keep their own lengths and never read past them.
// A plain array rather than a vector with a do-nothing allocator: the vector still walks
// every byte to construct and destroy it, and coverage-instrumented builds (the fuzz
// harnesses) keep those loops, megabytes per run.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

class raw_bytes {
public:
    // Keeps the bytes already there; new ones are left as they come.
    void resize(size_t n)
    {
        if (n > capacity_) {
            std::unique_ptr<unsigned char[]> grown(new unsigned char[n]);
            if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
            bytes_ = std::move(grown);
            capacity_ = n;
        }
        size_ = n;
    }
    unsigned char* data() noexcept { return bytes_.get(); }
    const unsigned char* data() const noexcept { return bytes_.get(); }
    size_t size() const noexcept { return size_; }
    unsigned char& operator[](size_t i) noexcept { return bytes_[i]; }
    const unsigned char& operator[](size_t i) const noexcept { return bytes_[i]; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
