/*
 * Checks TextReader and TextWriter against each other: character access on the reader, a mixture
 * written by TextWriter and read back by the macro reader, and number and token parsing at their
 * edges. Input comes from MemoryFileResource, and written output is captured by SaveToBytes.
 */
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

#include <string>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

TEST(ReaderTest, GetCharAndUngetChar) {
  MemoryFileResource file("x");
  TextReader reader(&file);
  char c = '?';
  ASSERT_TRUE(reader.GetChar(&c));
  EXPECT_EQ(c, 'x');
  // At the end of input GetChar returns false and leaves c as it was, and UngetChar then makes 'x'
  // readable again.
  EXPECT_FALSE(reader.GetChar(&c));
  EXPECT_EQ(c, 'x');
  EXPECT_TRUE(reader.UngetChar('x'));
  c = '?';
  ASSERT_TRUE(reader.GetChar(&c));
  EXPECT_EQ(c, 'x');
}

TEST(TextModelIoTest, ReadsWhatTheWriterWrites) {
  Mean mean;
  mean.values = {1.25, -3e-7};
  Variance variance;  // precisions: written as variances 0.5 and 4
  variance.values = {2, 0.25};
  Mixture mixture;
  mixture.mean = &mean;
  mixture.variance = &variance;
  mixture.gconst = 1.5;
  const std::string text = SaveToBytes([&](FileResource* file) {
    TextWriter writer(file);
    return writer.WriteToken(Token(kMacro, 'm')) &&
           writer.WriteString("\"a b\"") && writer.EndLine() &&
           mixture.Write(&writer);
  });
  EXPECT_EQ(text,
            "~m \"a b\"\n<MEAN> 2\n1.25 -3.00000011e-07\n<VARIANCE> 2\n0.5 4\n"
            "<GCONST> 1.5\n");
  MemoryFileResource file(text + "<EOF>");
  TextReader reader(&file);
  ASSERT_TRUE(reader.ReadNextToken());
  ASSERT_TRUE(reader.CurrentToken().IsMacro());
  EXPECT_EQ(reader.CurrentToken().macro_letter, 'm');
  std::string name;
  ASSERT_TRUE(reader.ReadString(&name, kDelimiters));
  EXPECT_EQ(name, "a b");
  ModelSet set;
  ASSERT_TRUE(Mixture::ReadMacro(&set.mixtures, name, &reader, &set.means,
                                 &set.variances));
  const Mixture* read = set.mixtures.Find("a b");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mean->values[0], 1.25);
  // -3e-7 is not exact as a float, and the nine-digit text gives back that float exactly.
  EXPECT_EQ(read->mean->values[1], static_cast<float>(-3e-7));
  EXPECT_EQ(read->variance->values[1], 4);
  EXPECT_EQ(read->gconst, 1.5);
  EXPECT_EQ(reader.Where(), "line 7");
  EXPECT_TRUE(reader.CurrentToken().Is(122));
}

TEST(TextModelIoTest, NumbersAndWords) {
  MemoryFileResource file("65535 -32769 x 1.5e3 <UNKNOWN>");
  TextReader reader(&file);
  int16_t s;
  ASSERT_TRUE(reader.ReadShort(&s));
  EXPECT_EQ(static_cast<uint16_t>(s), 65535);
  // -32769 is below the range. The failed read still consumes its word, so the next read sees "x",
  // which also fails, and the one after that sees "1.5e3".
  EXPECT_FALSE(reader.ReadShort(&s));
  float f;
  EXPECT_FALSE(reader.ReadFloat(&f));
  ASSERT_TRUE(reader.ReadFloat(&f));
  EXPECT_EQ(f, 1500);
  Token token;
  ASSERT_TRUE(reader.NextToken(&token, kDelimiters));
  // "<UNKNOWN>" is no keyword, so the token has kNullKind, and after it the input is empty.
  EXPECT_EQ(token.kind, kNullKind);
  EXPECT_FALSE(reader.ReadNextToken());
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
