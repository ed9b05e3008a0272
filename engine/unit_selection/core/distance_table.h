// DistanceTable: named distances between every unordered pair of n items
// (in practice the entries of an MFCC codebook), as the text voice file
// stores them; and the byte matrix a compact voice makes of one.
//
// Row i holds the distances from item i to the items i+1 .. n-1. Pairs
// (i, i) are 0 and not stored; (j, i) is (i, j).
//
// Text block of one table (three blanks before the tags):
//      <TABLE> name n
//   d01 d02 ... d0(n-1)      each "%5.2f ", one line per row 0 .. n-2
//   ...
//      <END_TABLE>
// The section: "<DISTANCE_TABLES> count", the blocks, then
// "<END_DISTANCE_TABLES>".

#ifndef ENGINE_UNIT_SELECTION_CORE_DISTANCE_TABLE_H_
#define ENGINE_UNIT_SELECTION_CORE_DISTANCE_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/scaled_distance_matrix.h"

namespace speech {
namespace lyrra {

// The scale of the distances read from a voice file: what a byte of a
// compact voice's matrix holds, in tenths.
constexpr float kDistanceTableScale = 10.0f;

class DistanceTable {
 public:
  // No items, named "?".
  DistanceTable() = default;

  // n items at distance 0 from each other, named `name`; a count of 0
  // changes nothing.
  void Init(uint32_t n, const std::string& name);

  // Stores d for (i, j) when i < j < n; false, storing nothing, otherwise.
  bool Set(uint32_t i, uint32_t j, float d);
  // The distance of (i, j) in either order; 0 for i == j and for items
  // outside the table.
  float Get(uint32_t i, uint32_t j) const;

  const std::string& GetName() const { return name_; }
  uint32_t size() const { return n_; }

  // Reads one block. False, with one error logged, for a block that does
  // not start with "<TABLE>", a count that is no integer or whose values
  // the bytes left cannot hold, and values that end early; the table then
  // keeps its state or is left partly read. The closing tag is consumed
  // unchecked.
  bool Read(FileResource* file);
  void Write(FileResource* file) const;

  // Replaces every distance by what its byte at `scale` (0 meaning 1)
  // stands for.
  void Quantize(float scale);

 private:
  std::vector<std::vector<float>> rows_;
  uint32_t n_ = 0;
  std::string name_ = "?";
};

typedef std::unordered_map<std::string, std::unique_ptr<DistanceTable>>
    DistanceTableMap;

// Reads `count` blocks, each quantised at kDistanceTableScale; a later
// table replaces an earlier one of the same name. Null, with the block's
// error logged, when a block is refused.
std::unique_ptr<DistanceTableMap> ReadDistanceTables(FileResource* file,
                                                     uint32_t count);
// Writes the whole section, tables in the map's order.
void WriteDistanceTables(FileResource* file, const DistanceTableMap& tables);

// The table's distances as bytes at `scale` (0 meaning 1). The caller owns
// the matrix; it does not refer to the table.
std::unique_ptr<ScaledDistanceMatrix> FromDistanceTable(
    const DistanceTable& table, float scale);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_DISTANCE_TABLE_H_
