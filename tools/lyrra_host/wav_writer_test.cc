/*
 * Checks that a WavWriter header matches the bytes on disk after Open and after each Append, and
 * that Open reports a path it cannot create.
 */
#include "tools/lyrra_host/wav_writer.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lyrra_host {
namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Reading from byte at+3 down to at makes byte at the lowest, which decodes little-endian.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::string ReadWavBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WavWriterTest, HeaderCountsWhatIsOnDiskAfterEveryAppend) {
  char pattern[] = "/tmp/wav_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/out.wav";
  WavWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, &error)) << error;
  std::string bytes = ReadWavBytes(path);
  // Open alone leaves exactly the header, with a data size of 0.
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  EXPECT_EQ(Le32(bytes, 40), 0u);

  const std::vector<int16_t> samples = {1, -1, 2, -2, 3, -3};
  // Three frames and then one more give 4 frames, or 16 data bytes; the second append repeats
  // samples[0..1].
  writer.Append(samples.data(), 3);
  writer.Append(samples.data(), 1);
  EXPECT_EQ(writer.frames(), 4);
  bytes = ReadWavBytes(path);
  ASSERT_EQ(bytes.size(), 44u + 16u);
  EXPECT_EQ(Le32(bytes, 4), 36u + 16u);
  EXPECT_EQ(Le32(bytes, 40), 16u);
  int16_t last[2];
  // Byte 56 = 44 + 3 × 4 is the fourth frame, which holds the pair 1, -1 from the second append.
  std::memcpy(last, bytes.data() + 56, 4);
  EXPECT_EQ(last[0], 1);
  EXPECT_EQ(last[1], -1);

  WavWriter bad;
  // The directory does not exist, so open fails and the message names the cause.
  EXPECT_FALSE(bad.Open(dir + "/no/such/dir.wav", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
  // Only the first writer created a file; the directory is removed once that file is gone.
  unlink(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace lyrra_host
