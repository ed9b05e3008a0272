#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/pool_bytes.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

bool ReadU32(FileResource* resource, uint32_t* value) {
  return ReadValues32(resource, value, 1, false) == 1;
}

// Reads `count` floats in one call into *row, which is resized to them.
// The loaders have checked that the resource holds them.
bool ReadRow(FileResource* resource, uint64_t count, std::vector<float>* row) {
  row->resize(count);
  return count == 0 ||
         ReadValues32(resource, row->data(), static_cast<int64_t>(count),
                      false) == static_cast<int64_t>(count);
}

bool WriteU32(FileResource* resource, uint32_t value) {
  return resource->Write(&value, sizeof(value), 1) == 1;
}

bool WriteF32(FileResource* resource, float value) {
  return resource->Write(&value, sizeof(value), 1) == 1;
}

// PDFs of dimension 0 take no bytes in the file; this many at most are
// taken, so that a corrupt count cannot ask for unbounded memory.
constexpr uint64_t kMaxEmptyPdfs = 1 << 20;

// Reads the S per-state PDF counts after checking that they, and
// `record_size` bytes for every PDF they announce, fit in the resource.
bool ReadCounts(FileResource* resource, uint32_t state_count,
                uint64_t record_size, const char* what,
                std::vector<uint32_t>* counts) {
  if (!FitsInResource(resource, state_count, 4, what)) return false;
  counts->resize(state_count);
  if (state_count != 0 &&
      ReadValues32(resource, counts->data(), state_count, false) !=
          state_count) {
    return false;
  }
  uint64_t total = 0;
  for (uint32_t count : *counts) total += count;
  if (record_size == 0 && total > kMaxEmptyPdfs) {
    LYRRA_LOG_ERROR("%s: %llu PDFs of dimension 0, at most %llu allowed", what,
                    static_cast<unsigned long long>(total),
                    static_cast<unsigned long long>(kMaxEmptyPdfs));
    return false;
  }
  return FitsInResource(resource, total, record_size, what);
}

}  // namespace

bool StandardPdfPool::Load(FileResource* resource, uint32_t state_count,
                           bool duration) {
  return duration ? LoadDuration(resource, state_count)
                  : LoadRegular(resource, state_count);
}

bool StandardPdfPool::LoadRegular(FileResource* resource,
                                  uint32_t state_count) {
  if (!ReadU32(resource, &dimension)) return false;
  std::vector<uint32_t> counts;
  // An empty PDF of a huge dimension still costs nothing in the file, so
  // the dimension must fit too before the Gaussians are sized by it.
  if (!ReadCounts(resource, state_count, 8 * uint64_t{dimension}, "PDF pool",
                  &counts)) {
    return false;
  }
  pdfs.resize(state_count);
  // One read per state: its PDFs' D means and D variances, PDF by PDF.
  std::vector<float> row;
  for (uint32_t s = 0; s < state_count; ++s) {
    if (!ReadRow(resource, uint64_t{counts[s]} * 2 * dimension, &row)) {
      return false;
    }
    pdfs[s].resize(counts[s]);
    const float* value = row.data();
    for (Gaussian& gaussian : pdfs[s]) {
      gaussian.resize(dimension);
      for (GaussianPair& pair : gaussian) pair.mean = *value++;
      for (GaussianPair& pair : gaussian) pair.variance = *value++;
    }
  }
  return true;
}

bool StandardPdfPool::LoadDuration(FileResource* resource,
                                   uint32_t state_count) {
  dimension = 1;
  uint32_t pdf_count = 0;
  if (!ReadU32(resource, &pdf_count)) return false;
  // Every state takes 8 bytes per PDF here; with no PDFs, the pools after
  // this one still hold at least a 4-byte count per state.
  const uint64_t per_state = pdf_count == 0 ? 4 : 8 * uint64_t{pdf_count};
  if (!FitsInResource(resource, state_count, per_state, "Duration pool")) {
    return false;
  }
  pdfs.resize(state_count);
  // Without states the PDF count stands for no bytes: walking it is wasted.
  if (state_count == 0) return true;
  for (std::vector<Gaussian>& state : pdfs) {
    state.resize(pdf_count);
    for (Gaussian& gaussian : state) gaussian.resize(1);
  }
  // One read per PDF: the means of every state, then their variances.
  std::vector<float> row;
  for (uint32_t p = 0; p < pdf_count; ++p) {
    if (!ReadRow(resource, 2 * uint64_t{state_count}, &row)) return false;
    for (uint32_t s = 0; s < state_count; ++s) {
      pdfs[s][p][0] = {row[s], row[state_count + s]};
    }
  }
  return true;
}

bool StandardPdfPool::Save(FileResource* resource, uint32_t state_count,
                           bool duration) const {
  if (duration) {
    const uint32_t pdf_count =
        pdfs.empty() ? 0 : static_cast<uint32_t>(pdfs[0].size());
    if (!WriteU32(resource, pdf_count)) return false;
    for (uint32_t p = 0; p < pdf_count; ++p) {
      for (uint32_t s = 0; s < state_count; ++s) {
        if (!WriteF32(resource, pdfs[s][p][0].mean)) return false;
      }
      for (uint32_t s = 0; s < state_count; ++s) {
        if (!WriteF32(resource, pdfs[s][p][0].variance)) return false;
      }
    }
    return true;
  }
  if (!WriteU32(resource, dimension)) return false;
  for (uint32_t s = 0; s < state_count; ++s) {
    if (!WriteU32(resource, static_cast<uint32_t>(pdfs[s].size()))) {
      return false;
    }
  }
  for (uint32_t s = 0; s < state_count; ++s) {
    for (const Gaussian& gaussian : pdfs[s]) {
      for (const GaussianPair& pair : gaussian) {
        if (!WriteF32(resource, pair.mean)) return false;
      }
      for (const GaussianPair& pair : gaussian) {
        if (!WriteF32(resource, pair.variance)) return false;
      }
    }
  }
  return true;
}

bool StandardF0PdfPool::Load(FileResource* resource, uint32_t state_count,
                             bool gtd_form) {
  if (!ReadU32(resource, &dimension)) return false;
  if (gtd_form && dimension != 3) {
    LYRRA_LOG_ERROR("hmm: Expecting GTD F0 distribution");
    return false;
  }
  const uint64_t record_size = gtd_form ? 32 : 16 * uint64_t{dimension};
  std::vector<uint32_t> counts;
  if (!ReadCounts(resource, state_count, record_size, "F0 PDF pool",
                  &counts)) {
    return false;
  }
  records.resize(state_count);
  gtd = gtd_form;
  return gtd_form ? ReadGtdRecords(resource, counts)
                  : ReadPerDimensionRecords(resource, counts);
}

bool StandardF0PdfPool::ReadGtdRecords(FileResource* resource,
                                       const std::vector<uint32_t>& counts) {
  // One read per state: per PDF, D means, D variances and two weights.
  std::vector<float> row;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (!ReadRow(resource, uint64_t{counts[s]} * (2 * dimension + 2), &row)) {
      return false;
    }
    records[s].resize(counts[s]);
    const float* value = row.data();
    for (StandardF0Pdf& record : records[s]) {
      record.gaussian.resize(dimension);
      for (GaussianPair& pair : record.gaussian) pair.mean = *value++;
      for (GaussianPair& pair : record.gaussian) pair.variance = *value++;
      // The first weight is not used.
      const float weight_b = value[1];
      value += 2;
      record.voiced = weight_b <= 0.5f;
    }
  }
  return true;
}

bool StandardF0PdfPool::ReadPerDimensionRecords(
    FileResource* resource, const std::vector<uint32_t>& counts) {
  // One read per state: per PDF and dimension, mean, variance, voiced and
  // unvoiced weight.
  std::vector<float> row;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (!ReadRow(resource, uint64_t{counts[s]} * 4 * dimension, &row)) {
      return false;
    }
    records[s].resize(counts[s]);
    const float* value = row.data();
    for (StandardF0Pdf& record : records[s]) {
      record.gaussian.resize(dimension);
      for (uint32_t k = 0; k < dimension; ++k) {
        record.gaussian[k] = {value[0], value[1]};
        const float voiced_weight = value[2];
        const float unvoiced_weight = value[3];
        value += 4;
        const float sum = voiced_weight + unvoiced_weight;
        // Written with negations so that NaN weights fail too.
        if (!(voiced_weight >= 0.0f) || !(unvoiced_weight >= 0.0f) ||
            !(sum >= 0.99f) || !(sum <= 1.01f)) {
          return false;
        }
        if (k == 0) {
          record.voiced = voiced_weight > 0.5f;
          record.voiced_weight = voiced_weight;
        }
      }
    }
  }
  return true;
}

bool StandardF0PdfPool::Save(FileResource* resource,
                             uint32_t state_count) const {
  if (!WriteU32(resource, dimension)) return false;
  for (uint32_t s = 0; s < state_count; ++s) {
    if (!WriteU32(resource, static_cast<uint32_t>(records[s].size()))) {
      return false;
    }
  }
  for (uint32_t s = 0; s < state_count; ++s) {
    for (const StandardF0Pdf& record : records[s]) {
      const float voiced = record.voiced ? 1.0f : 0.0f;
      if (gtd) {
        // The GTD form, so that the GTD reader takes the pool back.
        for (const GaussianPair& pair : record.gaussian) {
          if (!WriteF32(resource, pair.mean)) return false;
        }
        for (const GaussianPair& pair : record.gaussian) {
          if (!WriteF32(resource, pair.variance)) return false;
        }
        if (!WriteF32(resource, voiced) ||
            !WriteF32(resource, 1.0f - voiced)) {
          return false;
        }
        continue;
      }
      for (const GaussianPair& pair : record.gaussian) {
        if (!WriteF32(resource, pair.mean) ||
            !WriteF32(resource, pair.variance) ||
            !WriteF32(resource, voiced) ||
            !WriteF32(resource, 1.0f - voiced)) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
