// A structural check of a serialised trie image of the trie library we link
// (its 0.2.6 layout), run before the library maps it.
//
// The library checks the sizes of the parts it maps but trusts what they
// hold: a damaged rank index, tree shape or link sends its queries out of
// bounds or round in circles. The check recomputes or bounds everything the
// queries follow, in time linear in the image's size:
//
//   - every bit vector: its rank index and, where the queries select on it,
//     its select samples equal what the bits give; its count of set bits;
//   - the tree shape: the first level, one end of children per node, and
//     every child numbered after its parent, so walks up and down end;
//   - the flags and labels: one per node; one link value per linked node;
//   - every link: inside the tail (whose last entry is terminated) or a node
//     of the next trie (checked the same way, at most 127 deep);
//   - the cache: a power-of-two size, entries unused or naming a child
//     after its parent with a valid link.
//
// What it cannot see is whether labels and links spell the keys the image
// was built from: a damaged label gives wrong answers, never a bad access.

#ifndef BASE_MARISA_IMAGE_CHECK_H_
#define BASE_MARISA_IMAGE_CHECK_H_

#include <cstddef>
#include <string>

namespace speech {

// True when the `size` bytes at `data` hold a trie image the library can
// answer every query on safely; otherwise false, with the first problem
// found in *error.
bool CheckMarisaImage(const void* data, size_t size, std::string* error);

}  // namespace speech

#endif  // BASE_MARISA_IMAGE_CHECK_H_
