// The float-rows file: rows of floats in a small binary file.
//
// Layout (little-endian): the row count R (uint32), the first row's length
// C (uint32, 0 without rows), then every row's values as floats, row after
// row. Rows of other lengths are written whole but read back as C values
// each.

#ifndef ENGINE_UNIT_SELECTION_CORE_FLOAT_ROWS_FILE_H_
#define ENGINE_UNIT_SELECTION_CORE_FLOAT_ROWS_FILE_H_

#include <vector>

namespace speech {
namespace lyrra {

// False, logged, when the file cannot be written.
bool WriteFloatRows(const char* path,
                    const std::vector<std::vector<float>>& rows);

// Replaces *rows with the file's rows. False, with one error logged, when
// the file cannot be opened, a count cannot be read, rows of no values are
// announced, or a row is short; *rows then holds the rows read whole.
bool ReadFloatRows(const char* path, std::vector<std::vector<float>>* rows);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_FLOAT_ROWS_FILE_H_
