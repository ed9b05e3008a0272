// The file, string and text forms of Track.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace {

// Float blocks are written and read as 4-byte elements (WriteAll with size 4, ReadValues32), so a
// float must be exactly 4 bytes.
static_assert(sizeof(float) == 4, "track files hold 4-byte floats");

// Used for frame times with "%f". Output longer than the 64-byte buffer is truncated by snprintf.
std::string Format(const char* format, double value) {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

// Reads a decimal count; false for text that is not a whole number.
bool ParseCount(const std::string& text, int64_t* count) {
  // Without this check the empty text would pass: strtoll stops at once, `end` points at the
  // terminator, and the value is 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const long long value = strtoll(text.c_str(), &end, 10);
  // Trailing text such as "1x" leaves `end` on 'x' and is refused. A sign is accepted, so "-2"
  // parses here and is refused later by CountsInRange.
  if (*end != '\0') return false;
  *count = value;
  return true;
}

// Whether a Track can hold the counts: its rows of channels + 1 cells are
// counted in int.
bool CountsInRange(int64_t frames, int64_t channels) {
  // Channels must be strictly below INT32_MAX because a row holds channels + 1 cells (the time,
  // then the values). For example, 0 frames with 2147483647 channels is refused.
  return frames >= 0 && channels >= 0 && frames <= INT32_MAX &&
         channels < INT32_MAX;
}

// Whether the counts are in range and `frames` frames, each of
// `fixed_bytes` bytes and one float per channel, fit in `bytes` bytes.
bool CountsFit(int64_t frames, int64_t channels, int64_t fixed_bytes,
               int64_t bytes) {
  // Dividing `bytes` by `frames` avoids forming frames times the row size. Example: 2 frames, 3
  // channels, 5 fixed bytes: 5 + 12 = 17 <= 34 / 2 fits, while 33 bytes give 16 and are refused.
  if (!CountsInRange(frames, channels)) return false;
  if (frames == 0) return true;
  // Both factors are in range now, so neither product overflows.
  return fixed_bytes + 4 * channels <= bytes / frames;
}

// One write of `count` elements of `size` bytes; false, logged, unless all
// of them were written.
bool WriteAll(FileResource* file, const void* data, int64_t size,
              int64_t count) {
  // Empty blocks skip the Write call entirely, since an empty vector's data() may be null.
  if (count == 0) return true;
  // Write returns the number of whole elements written. A short count, such as from a full
  // destination, fails the save.
  if (file->Write(data, size, count) == count) return true;
  LYRRA_LOG_ERROR("Failed to write to track file");
  return false;
}

// Tokens of the string form, read in place.
class TokenReader {
 public:
  // Holds only a reference, so `data` must outlive the reader. A copied reader shares the string
  // and copies the position, which the look-ahead in FromBinaryString relies on.
  explicit TokenReader(const std::string& data) : data_(data) {}

  // False at the end of the data.
  bool Next(std::string* token) {
    // Only space, tab and line feed separate tokens. A carriage return stays inside the token and
    // is stripped below, so "Track\r\n" yields "Track".
    while (pos_ < data_.size() &&
           (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\n')) {
      ++pos_;
    }
    if (pos_ >= data_.size()) return false;
    const size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != ' ' && data_[pos_] != '\t' &&
           data_[pos_] != '\n') {
      ++pos_;
    }
    *token = data_.substr(start, pos_ - start);
    if (!token->empty() && token->back() == '\r') token->pop_back();
    return true;
  }
  // Just past the line feed that ends the current line; npos at the end.
  size_t AfterLineEnd() const {
    // After the "EST_Header_End" token has been read, pos_ sits at its line end, so this is the
    // first byte of the binary payload.
    const size_t newline = data_.find('\n', pos_);
    return newline == std::string::npos ? std::string::npos : newline + 1;
  }

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

}  // namespace

// Layout after the header: every frame time as a float, then one byte per frame (1 voiced, 0 not)
// when voicing is enabled, then each frame's channel values. The save stops at the first failed
// block write.
bool Track::SaveBinary(FileResource* file) const {
  file->Printf("EST_File Track\nDataType binary2\nNumFrames %d\nNumChannels "
               "%d\nFrameShift %f\nVoicingEnabled %s\nEST_Header_End\n",
               frames_, channels_, frame_shift_,
               voicing_enabled_ ? "true" : "false");
  // Whole blocks and rows: one write each, not one per value.
  std::vector<float> times(frames_);
  // Times are gathered first because the storage interleaves them with the values: each row is the
  // time followed by the channels.
  for (int f = 0; f < frames_; ++f) times[f] = time(f);
  if (!WriteAll(file, times.data(), 4, frames_)) return false;
  if (voicing_enabled_) {
    std::vector<uint8_t> bits(frames_);
    for (int f = 0; f < frames_; ++f) bits[f] = voiced(f) ? 1 : 0;
    if (!WriteAll(file, bits.data(), 1, frames_)) return false;
  }
  // One write per frame row, so a 2-frame track takes header + times + voicing + 2 writes.
  for (int f = 0; f < frames_; ++f) {
    // A frame's values follow its time in the storage.
    if (!WriteAll(file, &values_[Cell(f, 1)], 4, channels_)) return false;
  }
  return true;
}

// Header keys may come in any order. A key that is not recognised is skipped as one token, so
// "extra key" is consumed over two passes. All checks come before Resize, so a refused header
// leaves the track unchanged.
bool Track::Load(FileResource* file) {
  // -1 means "not seen". The parsed counts are int64 so that values beyond int, such as
  // 9000000000, can be reported.
  int64_t frames = -1, channels = -1;
  float shift = 0.0f;
  bool voicing = false;
  std::string type;
  while (!file->Eof()) {
    const std::string token = ReadToken(file);
    if (token == "EST_Header_End") break;
    if (token == "EST_File") {
      ReadToken(file);
    } else if (token == "DataType") {
      type = ReadToken(file);
    } else if (token == "NumFrames" || token == "NumChannels") {
      int64_t count;
      const std::string text = ReadToken(file);
      if (!ParseCount(text, &count)) {
        LYRRA_LOG_ERROR("Invalid %s in the track header: \"%s\"",
                        token.c_str(), text.c_str());
        return false;
      }
      (token == "NumFrames" ? frames : channels) = count;
    } else if (token == "VoicingEnabled") {
      voicing = ReadToken(file) == "true";
    } else if (token == "FrameShift") {
      shift = StringToFloat(ReadToken(file));
    }
  }
  // Eof here means the end marker was never found. It also catches a header end with nothing after
  // it, as the tests show for a 0-frame file.
  if (file->Eof()) {
    LYRRA_LOG_ERROR("Unexpected end of file while loading track");
    return false;
  }
  if (frames == -1) {
    LYRRA_LOG_ERROR("NumFrames was not found in the track header");
    return false;
  }
  if (channels == -1) {
    LYRRA_LOG_ERROR("NumChannels was not found in the track header");
    return false;
  }
  if (type != "binary2") {
    LYRRA_LOG_ERROR("Track is not binary2 format data");
    return false;
  }
  if (shift < 0) {
    LYRRA_LOG_ERROR("Invalid frame shift: %f", shift);
    return false;
  }
  if (!CountsInRange(frames, channels)) {
    LYRRA_LOG_ERROR("Invalid track size: %lld frames, %lld channels",
                    static_cast<long long>(frames),
                    static_cast<long long>(channels));
    return false;
  }
  // The blocks must fit in the bytes left, so a header cannot make the
  // track allocate what the file does not hold.
  const int64_t remaining = file->Size() - file->Tell();
  // Each frame needs 4 bytes for its time plus 1 voicing byte when voicing is on. A header
  // claiming 2000000000 by 2000000000 is refused here, before anything is allocated.
  if (!CountsFit(frames, channels, 4 + (voicing ? 1 : 0), remaining)) {
    LYRRA_LOG_ERROR("Failed to read frames from track");
    return false;
  }
  Resize(static_cast<int>(frames), static_cast<int>(channels));
  frame_shift_ = shift;
  voicing_enabled_ = voicing;
  // The buffer holds the times first, then is resized for all frames * channels values.
  std::vector<float> buffer(frames);
  if (ReadValues32(file, buffer.data(), frames, false) != frames) {
    LYRRA_LOG_ERROR("Failed to read frames from track");
    return false;
  }
  for (int f = 0; f < frames_; ++f) time(f) = buffer[f];
  if (voicing) {
    std::vector<uint8_t> bits(frames);
    if (ReadValues8(file, bits.data(), frames, false) != frames) {
      LYRRA_LOG_ERROR("Failed to read (voicing) frames from track");
      return false;
    }
    for (int f = 0; f < frames_; ++f) {
      BitVector::Reference(f, &voicing_) = bits[f] != 0;
    }
  } else {
    // Without voicing data every frame is marked voiced, so a saved unvoiced frame loads back as
    // voiced.
    voicing_.Clear();
    voicing_.Resize(frames_, true);
  }
  buffer.resize(frames * channels);
  if (ReadValues32(file, buffer.data(), frames * channels, false) !=
      frames * channels) {
    LYRRA_LOG_ERROR("Failed to read frames from track");
    return false;
  }
  // Values are read frame by frame, channel by channel, matching SaveBinary's row order.
  size_t next = 0;
  for (int f = 0; f < frames_; ++f) {
    for (int c = 0; c < channels_; ++c) value(f, c) = buffer[next++];
  }
  return true;
}

// Appends to `out` without clearing it. The voicing line holds one '1' or '0' per frame whatever
// voicing_enabled_ is. The payload is the raw storage including each row's time cell, so it takes
// 4 + 4 * channels bytes per frame. FrameShift keeps 5 digits, so 0.0051234 becomes 0.00512.
void Track::ToBinaryString(std::string* out) const {
  std::string header = "EST_File Track\nDataType binary2\nNumFrames " +
                       IntToString(frames_) + "\nNumChannels " +
                       IntToString(channels_) + "\nFrameShift " +
                       FloatToStringWithPrecision(frame_shift_, 5) +
                       "\nVoicing ";
  for (int f = 0; f < frames_; ++f) header += voiced(f) ? '1' : '0';
  header += "\nEST_Header_End\n";
  out->append(header);
  out->append(reinterpret_cast<const char*>(values_.data()),
              values_.size() * sizeof(float));
}

bool Track::FromBinaryString(const std::string& data) {
  if (data.empty()) {
    LYRRA_LOG_ERROR("Track: data is emtpy");
    return false;
  }
  TokenReader tokens(data);
  std::string token;
  if (!tokens.Next(&token) || token != "EST_File") {
    LYRRA_LOG_ERROR("This is not EST_File");
    return false;
  }
  if (!tokens.Next(&token) || token != "Track") {
    LYRRA_LOG_ERROR("This is not Track data");
    return false;
  }
  // Unlike Load, missing counts default to 0 and DataType is optional: it is only checked when
  // present.
  int64_t frames = 0, channels = 0;
  float shift = 0.0f;
  std::string voicing;
  bool ended = false;
  while (tokens.Next(&token)) {
    if (token == "EST_Header_End") {
      ended = true;
      break;
    }
    std::string value;
    // "Voicing" of a track without frames has no value on its line.
    if (token == "Voicing") {
      // A copy of the reader peeks at the next token without consuming it. A 0-frame track writes
      // "Voicing" with nothing after it, so the header end must not be taken as the bits.
      TokenReader probe = tokens;
      std::string next;
      if (probe.Next(&next) && next != "EST_Header_End") tokens.Next(&voicing);
      continue;
    }
    // A key with no value at the end of the data leaves `ended` false, and the data is refused
    // below.
    if (!tokens.Next(&value)) break;
    if (token == "DataType" && value != "binary2") {
      LYRRA_LOG_ERROR("This is not binary2 data");
      return false;
    }
    if ((token == "NumFrames" && !ParseCount(value, &frames)) ||
        (token == "NumChannels" && !ParseCount(value, &channels))) {
      LYRRA_LOG_ERROR("Invalid %s in the track header: \"%s\"", token.c_str(),
                      value.c_str());
      return false;
    }
    if (token == "FrameShift") shift = StringToFloat(value);
  }
  // Data without its header end, or shorter than announced, is refused.
  const size_t start = ended ? tokens.AfterLineEnd() : std::string::npos;
  if (start == std::string::npos) {
    LYRRA_LOG_ERROR("Track data without a complete header");
    return false;
  }
  const int64_t available = static_cast<int64_t>(data.size() - start);
  // Uses 4 fixed bytes per frame for the time cell in the storage. Example: 2 frames and 3
  // channels need 2 * 16 = 32 bytes, so 31 bytes give 15 < 16 and are refused.
  if (!CountsFit(frames, channels, 4, available)) {
    LYRRA_LOG_ERROR("Track header counts (%lld frames, %lld channels) do not "
                    "fit the data",
                    static_cast<long long>(frames),
                    static_cast<long long>(channels));
    return false;
  }
  BitVector bits(voicing);
  // The number of voicing bits must equal the frame count. For example, "Voicing 1" with 2 frames
  // is refused.
  if (static_cast<int64_t>(bits.size()) != frames) {
    LYRRA_LOG_ERROR("Track voicing has %d bits for %lld frames",
                    static_cast<int>(bits.size()),
                    static_cast<long long>(frames));
    return false;
  }
  Resize(static_cast<int>(frames), static_cast<int>(channels));
  frame_shift_ = shift;
  voicing_.CopyFrom(bits);
  // The string form always carries voicing, so it is always enabled after loading.
  voicing_enabled_ = true;
  if (!values_.empty()) {
    // Copies values_.size() floats straight from the payload in storage order. Any later bytes are
    // ignored, and the copy is skipped when there are no cells.
    memcpy(values_.data(), data.data() + start, values_.size() * sizeof(float));
  }
  return true;
}

std::string Track::AsciiHeader() const {
  return "EST_File Track\nDataType ascii\nNumFrames " + IntToString(frames_) +
         "\nNumChannels " + IntToString(channels_) + "\nFrameShift " +
         FloatToStringWithPrecision(frame_shift_, 5) + "\nVoicingEnabled " +
         (voicing_enabled_ ? "true" : "false") + "\nEST_Header_End\n";
}

std::string Track::ToAsciiString(int precision) const {
  std::string text = AsciiHeader();
  for (int f = 0; f < frames_; ++f) {
    // The time is always printed with "%f" (6 decimals), and the voicing digit is printed even
    // when voicing is disabled. Only the channel values use `precision`.
    text += Format("%f", time(f)) + (voiced(f) ? " 1" : " 0");
    for (int c = 0; c < channels_; ++c) {
      text += " " + FloatToStringWithPrecision(value(f, c), precision);
    }
    text += "\n";
  }
  return text;
}

}  // namespace lyrra
}  // namespace speech
