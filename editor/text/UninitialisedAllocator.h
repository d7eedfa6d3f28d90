// An allocator that leaves elements made without a value uninitialised, for vectors that are
// sized first and then written (by several threads) without being zeroed in between.
#pragma once

#include <memory>
#include <new>
#include <utility>

namespace pomira {

template <typename T>
class UninitialisedAllocator : public std::allocator<T> {
public:
    using value_type = T;

    UninitialisedAllocator() noexcept = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
bool operator==(const UninitialisedAllocator<T>&, const UninitialisedAllocator<U>&) noexcept
{
    return true;
}

} // namespace pomira
