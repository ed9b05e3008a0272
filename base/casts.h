// down_cast: a static_cast from a base-class pointer to a derived-class
// pointer, asserted (in builds with assertions) to be what the object is.

#ifndef BASE_CASTS_H_
#define BASE_CASTS_H_

#include <cassert>
#include <cstddef>

template <typename To, typename From>
inline To down_cast(From* f) {
  assert(f == NULL || dynamic_cast<To>(f) != NULL);
  return static_cast<To>(f);
}

#endif  // BASE_CASTS_H_
