// Byte buffers that grow without filling the new bytes. The walks size their row and
// statement buffers for the largest row and statement a dump may hold (megabytes), yet a
// run writes only the few kilobytes its rows take: zero-filling them cost more than the
// conversion of a small dump. Readers keep their own lengths and never read past them.
// A plain array rather than a vector with a do-nothing allocator: the vector still walks
// every byte to construct and destroy it, and coverage-instrumented builds (the fuzz
// harnesses) keep those loops, megabytes per run.
// A buffer that goes away leaves its block to the next walk on the same thread (up to
// SPARE_BLOCKS of them): mapping megabytes afresh for every walk, and under
// AddressSanitizer marking them freed, cost more than a small dump's conversion too.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class raw_bytes {
public:
    raw_bytes() = default;
    raw_bytes(const raw_bytes&) = delete;
    raw_bytes& operator=(const raw_bytes&) = delete;
    ~raw_bytes()
    {
        std::vector<block>& s = spares();
        if (block_.bytes && s.size() < SPARE_BLOCKS) s.push_back(std::move(block_));
    }

    // Keeps the bytes already there; new ones are left as they come.
    void resize(size_t n)
    {
        if (n > block_.capacity) {
            block grown = take_spare(n);
            if (size_ > 0) std::memcpy(grown.bytes.get(), block_.bytes.get(), size_);
            block_ = std::move(grown);
        }
        size_ = n;
    }
    unsigned char* data() noexcept { return block_.bytes.get(); }
    const unsigned char* data() const noexcept { return block_.bytes.get(); }
    size_t size() const noexcept { return size_; }
    unsigned char& operator[](size_t i) noexcept { return block_.bytes[i]; }
    const unsigned char& operator[](size_t i) const noexcept { return block_.bytes[i]; }

private:
    static constexpr size_t SPARE_BLOCKS = 2;  // a walk's row and statement buffers

    struct block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t capacity = 0;
    };

    static std::vector<block>& spares()
    {
        thread_local std::vector<block> s;
        return s;
    }

    // The smallest spare block of at least n bytes (the statement buffer must not take
    // the row buffer's), else a new one of n.
    static block take_spare(size_t n)
    {
        std::vector<block>& s = spares();
        size_t best = s.size();
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i].capacity >= n && (best == s.size() || s[i].capacity < s[best].capacity)) best = i;
        }
        if (best == s.size()) return {std::unique_ptr<unsigned char[]>(new unsigned char[n]), n};
        block b = std::move(s[best]);
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(best));
        return b;
    }

    block block_;
    size_t size_ = 0;
};
