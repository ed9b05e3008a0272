// IsacCodec: 16 kHz speech coded with the floating-point iSAC codec into a
// stream of 30 ms frames.
//
// Frame stream (little-endian), with no count, end marker or padding; its end
// is known from outside (a byte length, or the end of the file):
//
//   offset 0  int16  payload size n, 1 to 600
//   offset 2  n bytes: one iSAC packet of 480 samples
//
// Frame k covers samples 480k to 480k + 479. A container file puts a 14-byte
// header in front of a stream: int32 sample count (a multiple of 480), int32
// sample rate (16000), int16 coding type (3 to 8), int16 bottleneck rate in
// bit/s, int16 sample rate in kHz (16).
//
// Range reads reach their first frame by reading size fields and seeking
// over payloads; they decode at most the two frames before it to bring the
// decoder's state up. The codec remembers the last two frames it decoded,
// tied to the recording (file and start offset) they came from, so that
// consecutive reads of one recording that share a boundary frame decode it
// once, and a read of another recording never takes them.
//
// Reached through WaveIO (libs/io/wave_io.h) for the coding types 3 to 8.

#ifndef LIBS_IO_CODEC_ISAC_H_
#define LIBS_IO_CODEC_ISAC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "libs/io/isac_instance.h"

namespace speech {
namespace lyrra {

class IsacCodec {
 public:
  static constexpr int kFrameSamples = 480;
  static constexpr int kMaxPayloadBytes = 600;
  static constexpr int kHeaderBytes = 14;

  // `factory` makes the codec's two instances; null makes plain ones.
  explicit IsacCodec(IsacInstanceFactory factory = nullptr);
  IsacCodec(const IsacCodec&) = delete;
  IsacCodec& operator=(const IsacCodec&) = delete;

  // Sets the fixed frame layout and, for the types 3 to 8, the bottleneck
  // rate; forgets the held frames. False for any other type.
  bool SetCodingType(int type);
  // SetCodingType, then fresh encoder and decoder instances set up for
  // 16 kHz, channel-independent coding at the type's rate and 30 ms frames.
  // The codec is usable only after Init succeeded.
  bool Init(int type);

  // Writes the container header; only 16000 Hz is accepted. The sample count
  // is rounded up to whole frames.
  bool WriteHeader(int sample_rate, int num_samples, FileResource* file);
  // Writes `num_samples` rounded down to whole frames at the file's position
  // (the container's start).
  bool UpdateHeaderWaveLength(FileResource* file, int num_samples);
  // Reads a container header, leaving the file at the first frame record.
  // Refuses a sample count whose frames the rest of the file cannot hold.
  bool ReadHeader(FileResource* file, int* num_samples, int* sample_rate);

  // Encodes the samples, the last frame padded with zeros, and appends the
  // frame records at the file's position. The encoder's state runs on from
  // one call to the next.
  bool WriteAudioData(const std::vector<int16_t>& samples, FileResource* file);

  // Decodes from the file's position, the first byte of a frame stream.
  //  - Whole stream: num_samples <= 0 (first_sample 0). `max_bytes` > 0 is
  //    the stream's byte length; otherwise the stream runs to the end of the
  //    file. Succeeds when the stream ends at a frame boundary; a partial
  //    last frame fails. *samples receives the decoded frames.
  //  - Range: num_samples > 0 samples from first_sample, usually with
  //    max_bytes -1 (no limit). *samples is resized to num_samples; a range
  //    the stream cannot fill fails, leaving zeros where nothing was decoded.
  // Every failure logs one error.
  bool ReadAudioData(int first_sample, int num_samples, int max_bytes,
                     std::vector<int16_t>* samples, FileResource* file);

  int coding_type() const { return coding_type_; }
  int bit_rate() const { return bit_rate_; }

 private:
  // Where the held frames come from.
  struct Recording {
    const FileResource* file = nullptr;
    std::string name;
    int64_t start = -1;
    bool operator==(const Recording& other) const {
      return file == other.file && start == other.start && name == other.name;
    }
  };

  // Reads a frame's size field into *size. Returns 2 when it was read and is
  // valid, 0 at the end of the data, 1 for a short read (both left to the
  // caller to report) and -1, logged, for a size outside 1 to 600.
  int ReadSizeField(FileResource* file, int frame, int16_t* size);
  // Moves the newer held frame into the older slot and decodes `size`
  // payload bytes into the newer one.
  bool ShiftAndDecode(int16_t size, int frame);

  IsacInstanceFactory factory_;
  int32_t bit_rate_ = 0;
  int32_t sample_rate_khz_ = 16;
  int32_t packet_samples_ = 160;
  int32_t frame_samples_ = kFrameSamples;
  int16_t speech_type_ = 0;
  int32_t coding_type_ = 0;
  std::unique_ptr<IsacInstance> encoder_;
  std::unique_ptr<IsacInstance> decoder_;
  std::vector<uint8_t> payload_;
  // Two frames: [480, 960) is frame last_frame_, [0, 480) the one before.
  std::vector<int16_t> decoded_;
  // The decoder's output, which may be up to two frames long.
  std::vector<int16_t> scratch_;
  int32_t last_frame_ = -2;
  Recording held_recording_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_CODEC_ISAC_H_
