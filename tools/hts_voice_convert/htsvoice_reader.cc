/*
 * Parses a .htsvoice byte string into an HtsVoice. ReadHeader splits the text header into
 * "SECTION/KEY" values up to the "[DATA]" line. HeaderKeys turns those values into checked
 * integers, flags and byte ranges inside the data. SectionReader pulls little-endian 32-bit values
 * from one range at a time. ReadVoice checks the global keys, reads the duration PDFs and tree,
 * then each stream named in STREAM_TYPE through ReadStream; every failure returns through Fail
 * with one message. All [POSITION] offsets count from the first byte after the "[DATA]" line.
 */
#include "tools/hts_voice_convert/htsvoice_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "tools/hts_voice_convert/error_report.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

// Bounds that keep every allocation a small multiple of the file's size.
constexpr int kMaxStates = 64;
constexpr int kMaxStreams = 16;
constexpr int kMaxVectorLength = 4096;
constexpr int kMaxWindows = 16;
constexpr int kMaxWindowWidth = 255;

using Keys = std::map<std::string, std::string>;

// A byte range of the [DATA] section, end excluded.
struct Range {
  // Ranges turns the inclusive "A-B" of the header into this exclusive end: "0-39" becomes {0,
  // 40}.
  size_t begin = 0;
  size_t end = 0;
};

// A decimal integer in [low, high], the whole text.
bool ParseInt(const std::string& text, long long low, long long high,
              long long* value) {
  // Only digits pass, so signs are refused ("-2" fails). More than 19 digits is refused before
  // strtoll is called. A 19-digit value above the long long maximum sets ERANGE, which the errno
  // check catches.
  if (text.empty() || text.size() > 19) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // strtoll sets errno only on failure, so it must be cleared first or an earlier error would be
  // taken as this one.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

// A finite decimal number, the whole text.
bool ParseDouble(const std::string& text, double* value) {
  // No whitespace is allowed, so strtod cannot skip leading blanks. The end check refuses text
  // that parses only in part, such as "1.2.3", and isfinite refuses an overflow such as "1e999".
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    if (std::strchr("0123456789+-.eE", c) == nullptr) return false;
  }
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// Always returns at least one part: "" gives {""}, "MCP,LF0" gives {"MCP", "LF0"} and "a," gives
// {"a", ""}. On the last part, at is npos, so substr takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// "[GLOBAL]" and the other header sections as "SECTION/KEY" -> value, up
// to the line "[DATA]"; *data_start is the offset behind that line.
bool ReadHeader(const std::string& bytes, Keys* keys, size_t* data_start,
                std::string* error) {
  std::string section;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    // Only lines ended by a line feed count; running out of input before "[DATA]\n" falls through
    // to the "No [DATA]" failure, which is what a truncated header reaches.
    if (end == std::string::npos) break;
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    // Checked before the bracket test below, which would otherwise take "[DATA]" as a section
    // name.
    if (line == "[DATA]") {
      *data_start = at;
      return true;
    }
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t colon = line.find(':');
    // A key line before any section, or one without a colon, fails. The value is everything after
    // the first colon and may be empty, as in "COMMENT:".
    if (section.empty() || colon == std::string::npos) {
      return Fail("Malformed header line \"" + line + "\"", error);
    }
    const std::string key = section + "/" + line.substr(0, colon);
    // emplace refuses a second insert of the same key, so a repeated key fails rather than
    // overriding the first.
    if (!keys->emplace(key, line.substr(colon + 1)).second) {
      return Fail("Repeated header key " + key, error);
    }
  }
  return Fail("No [DATA] section", error);
}

// Holds references to the key map and the error string, so both must outlive it; in ReadVoice they
// are locals declared before it.
class HeaderKeys {
 public:
  HeaderKeys(const Keys& keys, std::string* error)
      : keys_(keys), error_(error) {}

  bool Text(const std::string& key, std::string* value) const {
    const auto it = keys_.find(key);
    if (it == keys_.end()) return Fail("Missing header key " + key, error_);
    *value = it->second;
    return true;
  }
  // Empty when absent.
  std::string Optional(const std::string& key) const {
    const auto it = keys_.find(key);
    return it == keys_.end() ? std::string() : it->second;
  }
  // ParseInt checks the range before the narrowing cast, and every caller passes a high bound that
  // fits in int, so the cast keeps the value.
  bool Int(const std::string& key, long long low, long long high,
           int* value) const {
    std::string text;
    long long v = 0;
    if (!Text(key, &text)) return false;
    if (!ParseInt(text, low, high, &v)) {
      return Fail("Bad value of " + key + ": \"" + text + "\"", error_);
    }
    *value = static_cast<int>(v);
    return true;
  }
  // Only the text "0" or "1" is accepted; anything else, such as "2", fails as a bad value.
  bool Flag(const std::string& key, bool* value) const {
    int v = 0;
    if (!Int(key, 0, 1, &v)) return false;
    *value = v == 1;
    return true;
  }
  // The "A-B" ranges (B included) of a [POSITION] key, inside the data.
  bool Ranges(const std::string& name, size_t data_size,
              std::vector<Range>* ranges) const {
    // The first end lies in [0, data_size] and the last in [first, data_size - 1], so every range
    // is non-empty and ends at most at data_size. A start equal to data_size always fails, because
    // the allowed range for its last end is then empty. An empty value splits into one empty part
    // and fails.
    std::string text;
    if (!Text("POSITION/" + name, &text)) return false;
    for (const std::string& part : Split(text, ',')) {
      const std::vector<std::string> ends = Split(part, '-');
      long long first = 0;
      long long last = 0;
      if (ends.size() != 2 ||
          !ParseInt(ends[0], 0, static_cast<long long>(data_size), &first) ||
          !ParseInt(ends[1], first,
                    static_cast<long long>(data_size) - 1, &last)) {
        return Fail("Bad position of " + name + ": \"" + text + "\"", error_);
      }
      ranges->push_back({static_cast<size_t>(first),
                         static_cast<size_t>(last) + 1});
    }
    return true;
  }
  bool OneRange(const std::string& name, size_t data_size,
                Range* range) const {
    std::vector<Range> ranges;
    if (!Ranges(name, data_size, &ranges)) return false;
    if (ranges.size() != 1) {
      return Fail("Expected one position range for " + name, error_);
    }
    *range = ranges[0];
    return true;
  }

 private:
  const Keys& keys_;
  std::string* error_;
};

// Little-endian values of one binary section, each read checked against
// the section's end.
class SectionReader {
 public:
  // Keeps a reference to the data, which must outlive the reader, and starts at the range's first
  // byte.
  SectionReader(const std::string& data, Range range)
      : data_(data), at_(range.begin), end_(range.end) {}

  // Cannot underflow: Bits advances only after checking that four bytes remain.
  size_t remaining() const { return end_ - at_; }
  bool Int32(int32_t* value) {
    uint32_t bits = 0;
    if (!Bits(&bits)) return false;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  bool Float(float* value) {
    uint32_t bits = 0;
    if (!Bits(&bits)) return false;
    // The bits are copied, not converted, so the float has exactly the stored bit pattern. A NaN
    // or infinity returns false, but the reader has already moved past it.
    std::memcpy(value, &bits, sizeof(bits));
    return std::isfinite(*value);
  }

 private:
  bool Bits(uint32_t* bits) {
    if (remaining() < 4) return false;
    *bits = 0;
    // Builds the value from the highest byte down: stored bytes 01 02 03 04 give 0x04030201 on any
    // host.
    for (int i = 3; i >= 0; --i) {
      *bits = (*bits << 8) | static_cast<uint8_t>(data_[at_ + i]);
    }
    at_ += 4;
    return true;
  }

  const std::string& data_;
  size_t at_;
  size_t end_;
};

// A PDF of `dimension` means and variances (and an MSD weight): finite,
// variances above zero, the weight within [0, 1].
bool ReadPdf(SectionReader* reader, int dimension, bool msd,
             std::vector<float>* pdf) {
  // Means, then variances, then the MSD weight. A 9-dimensional plain PDF holds 18 floats, and a
  // 3-dimensional MSD PDF holds 7.
  const size_t count = 2 * static_cast<size_t>(dimension) + (msd ? 1 : 0);
  pdf->resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!reader->Float(&(*pdf)[i])) return false;
    const bool variance = i >= static_cast<size_t>(dimension) &&
                          i < 2 * static_cast<size_t>(dimension);
    // Only the middle block of values is variances; zero or negative variances fail there, while
    // means may take any finite value.
    if (variance && !((*pdf)[i] > 0.0f)) return false;
  }
  return !msd || (pdf->back() >= 0.0f && pdf->back() <= 1.0f);
}

// A count of PDFs that the rest of the section can hold.
bool ReadCount(SectionReader* reader, size_t pdf_bytes, int32_t* count) {
  // The bound is a division, so an oversized count cannot overflow a product; it also bounds every
  // later resize by the section's size. With several trees, each count is checked against what
  // follows it; their sum is checked by the caller.
  return reader->Int32(count) && *count > 0 &&
         static_cast<size_t>(*count) <= reader->remaining() / pdf_bytes;
}

// The PDFs of `states` trees: every tree's count first, then the PDFs;
// the section must end with the last one.
bool ReadPdfSection(const std::string& data, Range range, int states,
                    int dimension, bool msd,
                    std::vector<HtsStatePdfs>* pdfs) {
  SectionReader reader(data, range);
  // Four bytes per float, with the same layout that ReadPdf reads.
  const size_t pdf_bytes =
      4 * (2 * static_cast<size_t>(dimension) + (msd ? 1 : 0));
  std::vector<int32_t> counts(states);
  for (int32_t& count : counts) {
    if (!ReadCount(&reader, pdf_bytes, &count)) return false;
  }
  size_t total = 0;
  for (int32_t count : counts) total += static_cast<size_t>(count);
  // The PDFs must fill the rest of the section exactly; spare or missing bytes fail.
  if (reader.remaining() != total * pdf_bytes) return false;
  pdfs->assign(states, {});
  for (int s = 0; s < states; ++s) {
    (*pdfs)[s].resize(counts[s]);
    for (std::vector<float>& pdf : (*pdfs)[s]) {
      if (!ReadPdf(&reader, dimension, msd, &pdf)) return false;
    }
  }
  return true;
}

bool ReadGvPdfs(const std::string& data, Range range, int dimension,
                std::vector<HtsGvPdf>* pdfs) {
  SectionReader reader(data, range);
  int32_t count = 0;
  // Two floats per dimension, means then variances, with no weight.
  const size_t pdf_bytes = 8 * static_cast<size_t>(dimension);
  if (!ReadCount(&reader, pdf_bytes, &count) ||
      reader.remaining() != static_cast<size_t>(count) * pdf_bytes) {
    return false;
  }
  pdfs->resize(count);
  for (HtsGvPdf& pdf : *pdfs) {
    std::vector<float> values;
    if (!ReadPdf(&reader, dimension, false, &values)) return false;
    // The first `dimension` values are the means and the rest the variances, widened from float to
    // double.
    pdf.means.assign(values.begin(), values.begin() + dimension);
    pdf.variances.assign(values.begin() + dimension, values.end());
  }
  return true;
}

// "N c1 ... cN" with blanks and line feeds between the numbers.
bool ReadWindow(const std::string& text, std::vector<double>* window) {
  std::vector<std::string> words;
  std::string word;
  // The appended blank flushes the last word, so text without a trailing separator still yields
  // it.
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  long long width = 0;
  // The first word is the width, 1 to 255, and exactly that many numbers must follow. "3 -0.5 0.0
  // 0.5" has 4 words and passes; with a leading 4 it fails.
  if (words.empty() || !ParseInt(words[0], 1, kMaxWindowWidth, &width) ||
      words.size() != static_cast<size_t>(width) + 1) {
    return false;
  }
  window->resize(width);
  for (long long i = 0; i < width; ++i) {
    if (!ParseDouble(words[i + 1], &(*window)[i])) return false;
  }
  return true;
}

// A tree section as text: printable characters and whitespace only.
bool ReadTreeText(const std::string& data, Range range, std::string* text) {
  // Ranges already placed the range inside the data, so the copy stays within bounds.
  text->assign(data, range.begin, range.end - range.begin);
  for (unsigned char c : *text) {
    // Bytes are read as unsigned, so bytes above 126 fail along with control characters such as
    // NUL; only tab, line feed and carriage return are let through.
    if ((c < 32 || c > 126) && c != '\n' && c != '\t' && c != '\r') {
      return false;
    }
  }
  return true;
}

bool ReadStream(const HeaderKeys& keys, const std::string& data,
                int states, HtsStream* stream, std::string* error) {
  // Stream keys take the form "STREAM/VECTOR_LENGTH[MCP]", and position keys the form
  // "STREAM_PDF[MCP]".
  const std::string suffix = "[" + stream->name + "]";
  int windows = 0;
  if (!keys.Int("STREAM/VECTOR_LENGTH" + suffix, 1, kMaxVectorLength,
                &stream->vector_length) ||
      !keys.Flag("STREAM/IS_MSD" + suffix, &stream->msd) ||
      !keys.Int("STREAM/NUM_WINDOWS" + suffix, 1, kMaxWindows, &windows) ||
      !keys.Flag("STREAM/USE_GV" + suffix, &stream->use_gv)) {
    return false;
  }
  // The option may be absent here; it is left empty.
  stream->option = keys.Optional("STREAM/OPTION" + suffix);
  std::vector<Range> window_ranges;
  if (!keys.Ranges("STREAM_WIN" + suffix, data.size(), &window_ranges)) {
    return false;
  }
  if (window_ranges.size() != static_cast<size_t>(windows)) {
    // Each window needs its own range, so the count of ranges must equal NUM_WINDOWS.
    return Fail("STREAM_WIN" + suffix + " does not give NUM_WINDOWS ranges",
                error);
  }
  for (const Range& range : window_ranges) {
    stream->windows.emplace_back();
    if (!ReadWindow(data.substr(range.begin, range.end - range.begin),
                    &stream->windows.back())) {
      return Fail("Bad window of " + stream->name, error);
    }
  }
  Range pdf_range;
  Range tree_range;
  if (!keys.OneRange("STREAM_PDF" + suffix, data.size(), &pdf_range) ||
      !keys.OneRange("STREAM_TREE" + suffix, data.size(), &tree_range)) {
    return false;
  }
  // Each PDF covers every window's coefficients: a vector length of 3 with 3 windows gives
  // dimension 9. The bounds keep this product at most 4096 × 16.
  if (!ReadPdfSection(data, pdf_range, states,
                      stream->vector_length * windows, stream->msd,
                      &stream->states)) {
    return Fail("Bad STREAM_PDF" + suffix, error);
  }
  if (!ReadTreeText(data, tree_range, &stream->tree_text)) {
    return Fail("Bad STREAM_TREE" + suffix, error);
  }
  // GV positions are required only with USE_GV; without it, gv_pdfs and gv_tree_text stay empty.
  if (!stream->use_gv) return true;
  Range gv_range;
  Range gv_tree_range;
  if (!keys.OneRange("GV_PDF" + suffix, data.size(), &gv_range) ||
      !keys.OneRange("GV_TREE" + suffix, data.size(), &gv_tree_range)) {
    return false;
  }
  // GV statistics cover only the static coefficients, so their dimension is the vector length and
  // not the windowed one.
  if (!ReadGvPdfs(data, gv_range, stream->vector_length, &stream->gv_pdfs)) {
    return Fail("Bad GV_PDF" + suffix, error);
  }
  if (!ReadTreeText(data, gv_tree_range, &stream->gv_tree_text)) {
    return Fail("Bad GV_TREE" + suffix, error);
  }
  return true;
}

bool ReadVoice(const std::string& bytes, HtsVoice* voice,
               std::string* error) {
  Keys map;
  size_t data_start = 0;
  if (!ReadHeader(bytes, &map, &data_start, error)) return false;
  // From here on, all offsets index this copy, which starts right behind the "[DATA]" line.
  const std::string data = bytes.substr(data_start);
  const HeaderKeys keys(map, error);
  std::string version;
  if (!keys.Text("GLOBAL/HTS_VOICE_VERSION", &version)) return false;
  if (version != "1.0") return Fail("Unknown version " + version, error);
  int stream_count = 0;
  std::string types;
  // The calls short-circuit in order, so sample_rate is already read when it bounds FRAME_PERIOD.
  if (!keys.Int("GLOBAL/SAMPLING_FREQUENCY", 1, 192000,
                &voice->sample_rate) ||
      !keys.Int("GLOBAL/FRAME_PERIOD", 1, voice->sample_rate,
                &voice->frame_period) ||
      !keys.Int("GLOBAL/NUM_STATES", 1, kMaxStates, &voice->num_states) ||
      !keys.Int("GLOBAL/NUM_STREAMS", 1, kMaxStreams, &stream_count) ||
      !keys.Text("GLOBAL/STREAM_TYPE", &types)) {
    return false;
  }
  // Both keys are optional and stay empty when absent.
  voice->fullcontext_format = keys.Optional("GLOBAL/FULLCONTEXT_FORMAT");
  voice->gv_off_context = keys.Optional("GLOBAL/GV_OFF_CONTEXT");
  const std::vector<std::string> names = Split(types, ',');
  if (names.size() != static_cast<size_t>(stream_count)) {
    return Fail("STREAM_TYPE does not name NUM_STREAMS streams", error);
  }
  Range duration_range;
  Range duration_tree;
  if (!keys.OneRange("DURATION_PDF", data.size(), &duration_range) ||
      !keys.OneRange("DURATION_TREE", data.size(), &duration_tree)) {
    return false;
  }
  std::vector<HtsStatePdfs> duration;
  // Duration is read as a single tree whose PDFs hold one mean and one variance per state: 5
  // states give 10 floats per PDF.
  if (!ReadPdfSection(data, duration_range, 1, voice->num_states, false,
                      &duration)) {
    return Fail("Bad DURATION_PDF", error);
  }
  // ReadPdfSection made exactly one entry for the single tree, so index 0 always exists here.
  voice->duration_pdfs = std::move(duration[0]);
  if (!ReadTreeText(data, duration_tree, &voice->duration_tree_text)) {
    return Fail("Bad DURATION_TREE", error);
  }
  for (const std::string& name : names) {
    // FindStream searches only the streams read so far, so a name repeated in STREAM_TYPE fails on
    // its second use. An empty name, as in "MCP,,LF0", fails too.
    if (name.empty() || FindStream(*voice, name) != nullptr) {
      return Fail("Bad stream name \"" + name + "\"", error);
    }
    voice->streams.emplace_back();
    voice->streams.back().name = name;
    if (!ReadStream(keys, data, voice->num_states, &voice->streams.back(),
                    error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadHtsVoice(const std::string& bytes, HtsVoice* voice,
                  std::string* error) {
  *voice = HtsVoice();
  error->clear();
  if (ReadVoice(bytes, voice, error)) return true;
  *voice = HtsVoice();
  return false;
}

// A linear scan that returns the first stream with that name.
const HtsStream* FindStream(const HtsVoice& voice, const std::string& name) {
  for (const HtsStream& stream : voice.streams) {
    if (stream.name == name) return &stream;
  }
  return nullptr;
}

// The first item that starts with "ALPHA=" decides the result: "ALPHA=0.42" gives 0.42. A bad
// number there returns false without looking at later items.
bool OptionAlpha(const std::string& option, double* alpha) {
  for (const std::string& item : Split(option, ',')) {
    if (item.rfind("ALPHA=", 0) == 0) {
      return ParseDouble(item.substr(6), alpha);
    }
  }
  return false;
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
