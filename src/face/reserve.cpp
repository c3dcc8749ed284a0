/*
 * Keeps one malloc'd block that the new handler frees when an allocation fails, so that operator
 * new's next try can succeed.
 */
#include "reserve.h"

#include <cstdlib>
#include <new>

namespace face
{

namespace
{

void *reserve = nullptr;
size_t reservesize = 0;

void spend()
{
    // Throwing ends operator new's retry loop, which would otherwise call this handler again
    // without end.
    if (reserve == nullptr)
        throw std::bad_alloc();
    free(reserve);
    reserve = nullptr;
}

} // namespace

void holdreserve(size_t bytes)
{
    reservesize = bytes;
    std::set_new_handler(spend);
    refillreserve();
}

bool refillreserve() noexcept
{
    if (reserve == nullptr && reservesize > 0)
        reserve = malloc(reservesize);
    return reserve != nullptr;
}

} // namespace face
