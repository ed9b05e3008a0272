/*
 * Encodes 16 kHz samples into a stream of size-prefixed iSAC frame records, decodes them back
 * whole or by sample range, and reads and writes the 14-byte container header. Init must succeed
 * first: it builds an encoder and a decoder instance from the factory and sets both up the same
 * way, and the write and read paths refuse to run without them. WriteAudioData feeds each
 * 480-sample frame to the encoder as three 160-sample packets and stores the payload the last one
 * yields. ReadAudioData walks the size fields and skips or pre-decodes the frames before the
 * range. It keeps the two most recently decoded frames in decoded_, tied by held_recording_ to the
 * file and start offset, so a later read of the same recording can take them instead of decoding
 * again.
 */
#include "libs/io/codec_isac.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/common/core/logger.h"
#include "libs/io/coding_type.h"
#include "libs/io/io_utils.h"

namespace speech {
namespace lyrra {
namespace {

// The only rate WriteHeader accepts.
constexpr int kSampleRateHz = 16000;
constexpr int kChannelIndependent = 1;
// 30 ms at 16 kHz is 480 samples, kFrameSamples; this value also sizes the per-frame byte estimate
// in ReadAudioData.
constexpr int kFrameMs = 30;
// Whole-stream reads stop counting here (INT32_MAX / 2).
constexpr int64_t kUnboundedCount = 1073741823;

// Bottleneck rates in bit/s, indexed by coding type minus ISAC_18kbps; the first and last entries
// also bound the rate ReadAudioData uses for its estimate.
const int32_t kBitRates[] = {18000, 20000, 22000, 24000, 26000, 30000};

}  // namespace

IsacCodec::IsacCodec(IsacInstanceFactory factory)
    : factory_(std::move(factory)), payload_(kMaxPayloadBytes, 0) {
  // A null factory is replaced, so Init can always call factory_.
  if (!factory_) {
    factory_ = [] { return std::make_unique<IsacInstance>(); };
  }
}

// The layout and held frames are reset before the type is checked, so a refused type still clears
// them; coding_type_ then holds the refused value while bit_rate_ keeps its previous one.
bool IsacCodec::SetCodingType(int type) {
  coding_type_ = type;
  sample_rate_khz_ = 16;
  packet_samples_ = 160;
  frame_samples_ = kFrameSamples;
  // Both buffers hold two frames: decoded_ the older and newer held frame, scratch_ one decoder
  // output.
  decoded_.resize(2 * kFrameSamples, 0);
  scratch_.resize(2 * kFrameSamples, 0);
  // -2 matches neither f nor f + 1 for any frame index f >= 0, so no frame counts as held.
  last_frame_ = -2;
  held_recording_ = Recording();
  if (!IsIsacCodingType(type)) return false;
  // Example: ISAC_20kbps selects kBitRates[1], 20000 bit/s, which WriteHeader then stores.
  bit_rate_ = kBitRates[type - ISAC_18kbps];
  return true;
}

bool IsacCodec::Init(int type) {
  if (!SetCodingType(type)) return false;
  encoder_ = factory_();
  decoder_ = factory_();
  if (!encoder_->Create() || !decoder_->Create()) {
    // Reported, not fatal: a codec without instances only fails its calls.
    LYRRA_LOG_ERROR("Error initializing iSAC API!");
    // Dropping both instances makes WriteAudioData and ReadAudioData fail on their null checks.
    encoder_.reset();
    decoder_.reset();
    return false;
  }
  // Both instances get the same encoder and decoder setup, since ReadAudioData also resets the
  // encoder instance's decoder.
  const int rate = sample_rate_khz_ * 1000;
  encoder_->SetEncoderSampleRate(rate);
  decoder_->SetEncoderSampleRate(rate);
  decoder_->SetDecoderSampleRate(rate);
  encoder_->SetDecoderSampleRate(rate);
  if (!encoder_->EncoderInit(kChannelIndependent) ||
      !decoder_->EncoderInit(kChannelIndependent)) {
    LYRRA_LOG_ERROR("Failed to initialize encoder!");
    return false;
  }
  if (!decoder_->DecoderInit() || !encoder_->DecoderInit()) {
    LYRRA_LOG_ERROR("Failed to initialize decoder!");
    return false;
  }
  if (!encoder_->Control(bit_rate_, kFrameMs) ||
      !decoder_->Control(bit_rate_, kFrameMs)) {
    LYRRA_LOG_ERROR("Cannot set bottleneck");
    return false;
  }
  return true;
}

bool IsacCodec::WriteHeader(int sample_rate, int num_samples,
                            FileResource* file) {
  if (sample_rate != kSampleRateHz) {
    LYRRA_LOG_ERROR("codec ISAC does not support a sampling rate of %d Hz",
                    sample_rate);
    return false;
  }
  // Rounded up to whole frames: 481 samples give 2 frames, so 960 is written.
  const int64_t frames =
      (static_cast<int64_t>(num_samples) + kFrameSamples - 1) / kFrameSamples;
  // Five fields, 4 + 4 + 2 + 2 + 2 = 14 bytes, in the order ReadHeader reads them.
  if (!WriteValue<int32_t>(file, frames * kFrameSamples) ||
      !WriteValue<int32_t>(file, sample_rate) ||
      !WriteValue<int16_t>(file, coding_type_) ||
      !WriteValue<int16_t>(file, bit_rate_) ||
      !WriteValue<int16_t>(file, sample_rate_khz_)) {
    LYRRA_LOG_ERROR("IsacCodec::WriteHeader: error during writing header");
    return false;
  }
  return true;
}

bool IsacCodec::UpdateHeaderWaveLength(FileResource* file, int num_samples) {
  // Rounded down here: 481 becomes 480. The value is written at the file's current position, which
  // must be the count field.
  if (!WriteValue<int32_t>(file, num_samples / kFrameSamples * kFrameSamples)) {
    LYRRA_LOG_ERROR("IsacCodec::WriteHeader: error during writing header");
    return false;
  }
  return true;
}

bool IsacCodec::ReadHeader(FileResource* file, int* num_samples,
                           int* sample_rate) {
  int32_t count;
  int32_t rate;
  int16_t type;
  int16_t bits;
  int16_t khz;
  if (!ReadValue(file, &count) || !ReadValue(file, &rate) ||
      !ReadValue(file, &type) || !ReadValue(file, &bits) ||
      !ReadValue(file, &khz)) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: error reading header");
    return false;
  }
  // Each frame record takes at least 3 bytes (size field and one byte).
  const int64_t frames =
      (static_cast<int64_t>(count) + kFrameSamples - 1) / kFrameSamples;
  const int64_t left = file->Size() - file->Tell();
  // Example: a count of 960 needs 2 frames and so at least 6 bytes after the header; 5 bytes fail.
  // The outputs and codec fields change only after this check passes.
  if (count < 0 || 3 * frames > left) {
    LYRRA_LOG_ERROR(
        "IsacCodec::ReadAudioData: %d samples cannot be in %lld bytes", count,
        static_cast<long long>(left));
    return false;
  }
  *num_samples = count;
  *sample_rate = rate;
  // The header's type, rate and kHz are taken as read; ReadAudioData clamps bit_rate_ only where
  // it sizes its reservation.
  coding_type_ = type;
  bit_rate_ = bits;
  sample_rate_khz_ = khz;
  return true;
}

bool IsacCodec::WriteAudioData(const std::vector<int16_t>& samples,
                               FileResource* file) {
  if (encoder_ == nullptr) {
    LYRRA_LOG_ERROR("IsacCodec::WriteAudioData: Error in encoder");
    return false;
  }
  const int64_t n = samples.size();
  // Rounds up: 481 samples make 2 frames, and no samples make no records at all.
  const int64_t frames = (n + kFrameSamples - 1) / kFrameSamples;
  // Holds a zero-padded copy of a packet that reaches the end of the input, so the encoder reads
  // no further than samples.
  int16_t block[160];
  for (int64_t k = 0; k < frames; ++k) {
    int16_t size = 0;
    // Three 160-sample packets per frame; size keeps the result of the frame's last Encode call,
    // which carries the frame's payload.
    for (int64_t p = k * kFrameSamples; p < (k + 1) * kFrameSamples;
         p += packet_samples_) {
      const int16_t* input = samples.data() + p;
      // Example with 481 samples: in frame 1 the packet at 480 copies one sample and pads 159
      // zeros, and the packets at 640 and 800 lie wholly past the end and encode only zeros.
      if (p + packet_samples_ >= n) {
        std::fill(block, block + 160, 0);
        if (p < n) std::copy(samples.data() + p, samples.data() + n, block);
        input = block;
      }
      size = encoder_->Encode(input, payload_.data());
      if (size < 0) {
        LYRRA_LOG_ERROR("IsacCodec::WriteAudioData: Error in encoder");
        return false;
      }
    }
    // Zero after all three packets means the encoder produced no packet for the frame, which the
    // stream cannot record because sizes start at 1.
    if (size == 0) {
      LYRRA_LOG_ERROR(
          "IsacCodec::WriteAudioData: error during filling encoder with 10 ms "
          "packets");
      return false;
    }
    if (!WriteValue<int16_t>(file, size)) {
      LYRRA_LOG_ERROR(
          "IsacCodec::WriteAudioData: error during writing payload-size for "
          "frame %d",
          static_cast<int>(k));
      return false;
    }
    if (file->Write(payload_.data(), 1, size) != size) {
      LYRRA_LOG_ERROR(
          "IsacCodec::WriteAudioData: error during writing payload for frame "
          "%d",
          static_cast<int>(k));
      return false;
    }
  }
  return true;
}

int IsacCodec::ReadSizeField(FileResource* file, int frame, int16_t* size) {
  // Read returns the number of bytes read: 0 at a clean end, 1 when only one byte remains.
  const int64_t read = file->Read(size, 1, 2);
  if (read != 2) return static_cast<int>(read);
  // The 1 to 600 range keeps each payload within payload_ and makes each record advance the file
  // by at least 3 bytes.
  if (*size < 1 || *size > kMaxPayloadBytes) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: invalid payload size %d of "
                    "frame %d",
                    *size, frame);
    return -1;
  }
  return 2;
}

bool IsacCodec::ShiftAndDecode(int16_t size, int frame) {
  // The newer frame becomes the older one, and the newer slot is cleared before decoding.
  std::copy(decoded_.begin() + kFrameSamples, decoded_.end(),
            decoded_.begin());
  std::fill(decoded_.begin() + kFrameSamples, decoded_.end(), 0);
  // The halves no longer hold what last_frame_ says until the caller sets it.
  last_frame_ = -2;
  // Decodes into scratch_, which has room for two frames, before the length check.
  const int16_t n =
      decoder_->Decode(payload_.data(), size, scratch_.data(), &speech_type_);
  if (n <= 0) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: error in decoder.\n");
    return false;
  }
  if (n > kFrameSamples) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: frame %d decodes to %d samples",
                    frame, n);
    return false;
  }
  // A decode shorter than 480 samples leaves the rest of the newer slot at zero.
  std::copy(scratch_.begin(), scratch_.begin() + n,
            decoded_.begin() + kFrameSamples);
  return true;
}

bool IsacCodec::ReadAudioData(int first_sample, int num_samples, int max_bytes,
                              std::vector<int16_t>* samples,
                              FileResource* file) {
  if (decoder_ == nullptr) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: error in decoder.\n");
    return false;
  }
  if (first_sample < 0) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: negative first sample %d",
                    first_sample);
    return false;
  }
  // max_bytes 0 and -1 both mean no byte limit.
  const bool whole = num_samples <= 0;
  const bool budget = max_bytes > 0;
  int64_t count;
  if (whole) {
    first_sample = 0;
    samples->clear();
    // Room for the frames the stream's bytes hold at the codec's rate (at
    // least 100 frames), so that long streams rarely grow the vector. The
    // rate may be a file header's: kept to the coding types' rates, so that
    // the room stays within a few times the bytes present.
    int64_t bytes = file->Size() - file->Tell();
    if (budget) bytes = std::min<int64_t>(bytes, max_bytes);
    // Example: at 24000 bit/s a record is estimated at 2 + 24000*30/8000 = 92 bytes, so 920 bytes
    // give 920/92 + 5 = 15 frames, raised to the minimum of 100, which is 48000 samples.
    const int32_t rate = std::clamp(bit_rate_, kBitRates[0],
                                    kBitRates[std::size(kBitRates) - 1]);
    const int64_t frame_bytes = 2 + rate * kFrameMs / 8000;
    samples->reserve(
        std::max<int64_t>(100, bytes / frame_bytes + 5) * kFrameSamples);
    // Whole reads set count to offset after each frame, so the final offset check passes for any
    // complete stream.
    count = kUnboundedCount;
  } else {
    samples->resize(num_samples);
    count = num_samples;
  }
  // One byte cannot hold the first size field.
  if (max_bytes == 1) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: error reading header of frame 0");
    return false;
  }
  // Identifies the stream by its file object, its name and its start offset.
  const Recording recording{file, file->GetName(), file->Tell()};
  if (!(recording == held_recording_)) {
    last_frame_ = -2;
    held_recording_ = recording;
  }

  int16_t size = 0;
  int status = ReadSizeField(file, 0, &size);
  // Reading nothing without a budget means an empty stream, which succeeds with samples empty;
  // with a budget it fails like any other missing size field.
  if (status == 0 && whole && !budget) return true;  // an empty stream
  if (status != 2) {
    if (status >= 0) {
      LYRRA_LOG_ERROR(
          "IsacCodec::ReadAudioData: error reading header of frame 0");
    }
    return false;
  }
  // Counts the stream bytes read so far, size fields included, for the budget checks.
  int64_t consumed = 2;
  const int first = first_sample / kFrameSamples;
  // Example: first_sample 500 gives first frame 1 and offset -20, so the first 20 decoded samples
  // of frame 1 are dropped.
  int64_t offset = static_cast<int64_t>(first) * kFrameSamples - first_sample;
  // Where the stream ended inside a frame, for the whole-stream form; -1 when
  // it ended at a frame boundary or the range decides.
  int truncated_frame = -1;

  // Frame first is held either in the newer slot (last_frame_ == first) or in the older one
  // (last_frame_ == first + 1); in that case no frame before the range is decoded.
  const bool first_is_held = last_frame_ == first || last_frame_ == first + 1;
  bool decoder_reset = false;
  bool reached_range = true;
  // Frames before first - 2 are skipped by seeking; the last two before the range are decoded only
  // to bring the decoder's state up, unless the first frame is held.
  for (int i = 0; i < first; ++i) {
    if (budget && consumed + size > max_bytes) {
      reached_range = false;
      break;
    }
    if (i < first - 2 || first_is_held) {
      if (!file->Seek(1, size)) {
        LYRRA_LOG_ERROR("IsacCodec:ReadAudioData: error seeking header of "
                        "frame %d",
                        i + 1);
        return false;
      }
    } else {
      if (!decoder_reset) {
        // Both decoders are reset once, before the first pre-decoded frame, so the warm-up starts
        // from a fresh state.
        if (!decoder_->DecoderInit() || !encoder_->DecoderInit()) {
          LYRRA_LOG_ERROR(
              "IsacCodec::cannot reset decoder for the first pre-decoded "
              "frame");
          return false;
        }
        decoder_reset = true;
      }
      if (file->Read(payload_.data(), 1, size) != size) {
        LYRRA_LOG_ERROR(
            "IsacCodec:ReadAudioData: error reading payload of frame %d", i);
        return false;
      }
      if (!ShiftAndDecode(size, i)) return false;
    }
    consumed += size;
    // With no room for the next size field the range cannot be reached, and the final check
    // reports the shortfall.
    if (budget && consumed + 2 > max_bytes) {
      reached_range = false;
      break;
    }
    status = ReadSizeField(file, i + 1, &size);
    if (status != 2) {
      if (status >= 0) {
        LYRRA_LOG_ERROR(
            "IsacCodec:ReadAudioData: error reading header of frame %d", i + 1);
      }
      return false;
    }
    consumed += 2;
  }

  if (reached_range) {
    // Example: 500 samples from 500 end at sample 999, in frame 2; for whole reads count is
    // unbounded, so the loop ends with the stream.
    const int64_t last = (first_sample + count - 1) / kFrameSamples;
    for (int64_t f = first; f <= last; ++f) {
      if (budget && consumed + size > max_bytes) {
        truncated_frame = static_cast<int>(f);
        break;
      }
      if (file->Read(payload_.data(), 1, size) != size) {
        LYRRA_LOG_ERROR(
            "IsacCodec:ReadAudioData: error reading payload of frame %d",
            static_cast<int>(f));
        return false;
      }
      const int16_t* frame;
      // A held frame is taken from its slot, and its payload is still read to keep the file in
      // step. Example: after a read of 500 to 999, last_frame_ is 2, so a read of 900 to 1499
      // takes frame 1 from the older slot and frame 2 from the newer, and decodes only frame 3.
      if (last_frame_ == f) {
        frame = decoded_.data() + kFrameSamples;
      } else if (last_frame_ == f + 1) {
        frame = decoded_.data();
      } else {
        if (!ShiftAndDecode(size, static_cast<int>(f))) return false;
        last_frame_ = static_cast<int32_t>(f);
        frame = decoded_.data() + kFrameSamples;
      }
      if (whole) {
        // Grows geometrically: a fixed step of a few frames would copy the
        // whole vector every few frames of a long stream.
        if (samples->capacity() < samples->size() + kFrameSamples) {
          samples->reserve(2 * samples->capacity() + 5 * kFrameSamples);
        }
        samples->insert(samples->end(), frame, frame + kFrameSamples);
        offset += kFrameSamples;
        count = offset;
      } else {
        // Negative offsets are the samples of the first frame before first_sample; the loop stops
        // at count.
        for (int j = 0; j < kFrameSamples && offset < count; ++j, ++offset) {
          if (offset >= 0) (*samples)[offset] = frame[j];
        }
      }
      consumed += size;
      if (f == last) break;
      // A budget used exactly is the stream's end at a frame boundary.
      if (whole && budget && consumed == max_bytes) return true;
      // For a whole read this means the next frame would be cut off; for a range it ends the loop
      // early, and the offset check reports it.
      if (budget && consumed + 2 > max_bytes) {
        truncated_frame = static_cast<int>(f + 1);
        break;
      }
      status = ReadSizeField(file, static_cast<int>(f + 1), &size);
      // End of file at a frame boundary ends a whole stream when there is no budget.
      if (status == 0 && whole && !budget) return true;
      if (status != 2) {
        if (status >= 0) {
          LYRRA_LOG_ERROR(
              "IsacCodec::ReadAudioData: error reading header of frame %d",
              static_cast<int>(f + 1));
        }
        return false;
      }
      consumed += 2;
    }
  }
  // Example: a budget one byte short of a four-frame stream stops before frame 3's payload.
  if (whole && truncated_frame >= 0) {
    LYRRA_LOG_ERROR("IsacCodec::ReadAudioData: stream ends inside frame %d",
                    truncated_frame);
    return false;
  }
  // Example: a 1000-sample range over a two-frame stream decodes 960 samples and fails here.
  if (offset != count) {
    LYRRA_LOG_ERROR(
        "IsacCodec::ReadAudioData: decoded %d samples, requested %d samples",
        static_cast<int>(offset), static_cast<int>(count));
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
