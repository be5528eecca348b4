#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Memory for many small objects that all live as long as one owner (the
// scanned tree: an item, its name and its data for each of a million files).
// Allocation moves a pointer through large page-memory blocks; nothing is
// freed one by one, and the owner's end returns every block at once. Objects
// put here must not need their destructors run.
class Arena {
public:
    Arena() : blocks_(nullptr), next_(nullptr), end_(nullptr) {}
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Zero-filled, aligned memory for bytes; throws std::bad_alloc.
    void* Allocate(size_t bytes, size_t alignment);

    template <typename T>
    T* New() {
        static_assert(std::is_trivially_destructible<T>::value, "the arena runs no destructors");
        return new (Allocate(sizeof(T), alignof(T))) T();
    }

    // A copy of count items; null when count is 0.
    template <typename T>
    T* Copy(const T* items, size_t count) {
        static_assert(std::is_trivially_copyable<T>::value, "copied as bytes");
        if (count == 0)
            return nullptr;
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        T* copy = static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
        std::memcpy(copy, items, count * sizeof(T));
        return copy;
    }

private:
    struct Block {
        Block* previous;
        size_t bytes;
    };

    Block* blocks_;
    char* next_;
    char* end_;
};
