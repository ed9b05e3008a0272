/*
 * Checks the built-in table only through its public accessors. With the flag set, it compares each
 * record with a literal copy of the names and sizes. Without the flag, it checks that every
 * accessor gives its empty answer. Indices just outside the table must give null.
 */
#include "plugin/memory_file/default_data_files.h"

#include <string>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(DefaultDataFilesTest, TheBuiltInTableNamesOneVoiceUnderItsPrefix) {
  // The expected names are spelled out in full rather than built from the prefix, so a change to
  // either the prefix or a file name fails here.
  const struct {
    const char* name;
    int32_t size;
  } expected[] = {
      {"/lyrra-kqd-unit-03/kqd_100512_vobrany_3.4.gwp", 568},
      {"/lyrra-kqd-unit-03/engine_usel_16000_diph_mhd.cfg", 30712},
      {"/lyrra-kqd-unit-03/en_number_names.far", 607284},
      {"/lyrra-kqd-unit-03/g2p_m5_syls0_stress0_en-US.fst", 9852445},
      {"/lyrra-kqd-unit-03/compile_usel_0_diph_mhd.cfg", 3335},
      {"/lyrra-kqd-unit-03/phonology_en-US.cfg", 15299},
      {"/lyrra-kqd-unit-03/kqd_100512_vobrany_3.4.voice", 191041064},
      {"/lyrra-kqd-unit-03/kqd_100512_vobrany_3.4-iSAC_18kbps.caf",
       382778939},
      {"/lyrra-kqd-unit-03/textnorm_brisk_en.cfg", 96036},
      {"/lyrra-kqd-unit-03/en.blex", 5774076},
  };
  // This is an ASSERT, so a shorter table stops the test before the loop walks past its end.
  ASSERT_EQ(DefaultDataFileCount(true), 10);
  for (int i = 0; i < 10; ++i) {
    const DefaultDataFile* file = DefaultDataFileAt(true, i);
    ASSERT_NE(file, nullptr) << i;
    EXPECT_STREQ(file->name, expected[i].name);
    EXPECT_EQ(file->size, expected[i].size) << i;
    EXPECT_EQ(file->reserved, 0) << i;
    // The address ends with the name it is cached under.
    const std::string url = file->url;
    // This takes as many trailing characters of the address as the name has. For en.blex, the name
    // "/lyrra-kqd-unit-03/en.blex" is 26 characters long, so the last 26 characters of the address
    // must equal it.
    EXPECT_EQ(url.substr(url.size() - std::string(file->name).size()),
              file->name);
  }
  EXPECT_EQ(DefaultProjectFilePath(true),
            "/lyrra-kqd-unit-03/kqd_100512_vobrany_3.4.gwp");
  EXPECT_EQ(DefaultPathPrefix(true), "/lyrra-kqd-unit-03");
}

TEST(DefaultDataFilesTest, WithoutTheFlagTheTableIsEmpty) {
  EXPECT_EQ(DefaultDataFileCount(false), 0);
  EXPECT_EQ(DefaultDataFileAt(false, 0), nullptr);
  EXPECT_EQ(DefaultProjectFilePath(false), "");
  EXPECT_EQ(DefaultPathPrefix(false), "");
}

TEST(DefaultDataFilesTest, IndicesOutsideTheTableGiveNothing) {
  EXPECT_EQ(DefaultDataFileAt(true, -1), nullptr);
  // 10 is one past the last index and the first value the bound check rejects.
  EXPECT_EQ(DefaultDataFileAt(true, 10), nullptr);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
