// Byte buffers that grow without filling the new bytes. The walks size their row and
// statement buffers for the largest row and statement a dump may hold (megabytes), yet a
// run writes only the few kilobytes its rows take: zero-filling them cost more than the
// conversion of a small dump. Readers keep their own lengths and never read past them.
#pragma once

#include <memory>
#include <new>
#include <vector>

template <class T>
struct uninitialized_allocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = uninitialized_allocator<U>;
    };
    uninitialized_allocator() = default;
    template <class U>
    uninitialized_allocator(const uninitialized_allocator<U>&) noexcept
    {
    }
    // Value-initialisation (resize) leaves the bytes as they come; explicit values are kept.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using raw_bytes = std::vector<unsigned char, uninitialized_allocator<unsigned char>>;
