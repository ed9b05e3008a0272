// A successful load logs nothing but its "Loading FST" line: every type the
// engine registers, aligned or not, read through every kind of resource.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fst/fst.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/compat/compact_fst.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/grammar_utilities/grammar_fst_types.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace speech {
namespace lyrra {
namespace {

using ::fst::StdArc;
using ::fst::StdFst;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lists the 22 type names the test converts to: two plain compact types, then four variants for
// each of the five width strings.
std::vector<std::string> RegisteredTypes() {
  std::vector<std::string> types = {"compact_low_order_1124",
                                    "compact_low_order_1124_shrunk_array"};
  for (const char* widths : {"1124", "1224", "2124", "2224", "4424"}) {
    const std::string base =
        std::string("compact_low_order_label_densifying_") + widths;
    types.push_back(base);
    types.push_back(base + "_shrunk_array");
    types.push_back(base + "_shrunk_array_ilabel_lookahead");
    types.push_back(base + "_shrunk_array_olabel_lookahead");
  }
  return types;
}

// A file holding `bytes`, removed with the object.
class TempFile {
 public:
  // mkstemp replaces the XXXXXX suffix with a unique name and opens the file. Failures are
  // reported through EXPECT, so the test goes on and the failure shows up against the type being
  // checked.
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/quiet_load_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
    path_ = name;
  }
  // Each TempFile lives inside the alignment loop, so each serialized grammar's file is removed
  // before the next one is written.
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(QuietLoadTest, EveryTypeThroughEveryResourceKind) {
  fst::grm_utils::testing::RandomGrammarOptions options;
  options.num_states = 300;  // several 512-byte blocks
  options.num_labels = 6;
  options.label_base = 1;  // labels that fit a byte (up to 186)
  options.epsilon_rate = 0.1;
  const fst::StdVectorFst grammar =
      fst::grm_utils::testing::RandomGrammar(options);
  for (const std::string& type : RegisteredTypes()) {
    // A null result, such as for a type the converter does not know, stops the test with that type
    // named.
    const std::unique_ptr<StdFst> converted(fst::Convert(grammar, type));
    ASSERT_NE(converted, nullptr) << type;
    for (const bool align : {false, true}) {
      std::ostringstream strm;
      // The arguments are source, write header, input symbols, output symbols and alignment, so
      // both the padded and the unpadded layout of each type are read back.
      ASSERT_TRUE(converted->Write(
          strm, fst::FstWriteOptions("test", true, true, true, align)));
      const TempFile file(strm.str());
      std::vector<std::unique_ptr<FileResource>> resources;
      // The same bytes reach the reader three ways: mapped from the file, read from the file, and
      // held in memory as a copy of the stream.
      resources.push_back(MmapFileResource::OpenFile(file.path(), false));
      resources.push_back(SimpleFileResource::OpenFile(file.path(), false));
      resources.push_back(
          std::make_unique<MemoryFileResource>(strm.str(), file.path()));
      for (const std::unique_ptr<FileResource>& resource : resources) {
        ASSERT_NE(resource, nullptr);
        // Both captures begin just before the read and end just after it, so engine messages and
        // anything a library prints to stderr belong to this one load. Debug level makes even
        // debug messages count.
        ScopedLogCapture log(kLogLevelDebug);
        testing::internal::CaptureStderr();
        const std::unique_ptr<StdFst> read = ReadFstFromResource(resource.get());
        const std::string library_log = testing::internal::GetCapturedStderr();
        ASSERT_NE(read, nullptr) << type;
        const std::string where = type + (align ? " aligned " : " ") +
                                  (resource->IsMemoryResource() ? "memory"
                                                                : "stdio");
        EXPECT_EQ(library_log, "") << where;
        // Exactly one message must be logged. On failure the last message is printed, to show what
        // extra line appeared.
        ASSERT_EQ(log.messages().size(), 1u) << where << ": "
                                             << log.messages().back().text;
        EXPECT_THAT(log.messages()[0].text, HasSubstr("Loading FST from"));
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
