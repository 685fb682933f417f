#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

// Memory for arrays of millions of numbers. Large blocks are mapped straight from the system,
// so a freed list goes back to it at once instead of lingering in the heap.
template <typename T> class BigAllocator
{
public:
    using value_type = T;

    BigAllocator() noexcept = default;
    template <typename U> BigAllocator(const BigAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < mappedFrom) {
            void* p = std::malloc(bytes ? bytes : 1);
            if (!p)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void* p =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < mappedFrom)
            std::free(p);
        else
            ::munmap(p, bytes);
    }

    template <typename U> bool operator==(const BigAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const BigAllocator<U>&) const noexcept { return false; }

private:
    static constexpr std::size_t mappedFrom = std::size_t(4) << 20;
};

// An uninitialised array of n elements from BigAllocator, freed with its owner.
template <typename T> class BigBuffer
{
public:
    explicit BigBuffer(std::size_t n) : m_size(n), m_data(BigAllocator<T>().allocate(n)) {}
    ~BigBuffer() { BigAllocator<T>().deallocate(m_data, m_size); }
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;

    T* data() { return m_data; }

private:
    std::size_t m_size;
    T* m_data;
};
