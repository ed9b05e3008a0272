#include "engine/common/compat/shrunk_array_fst_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fst/vector-fst.h>

#include "engine/common/compat/compact_fst.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace fst {
namespace {

using ::testing::HasSubstr;

using Store = LowOrderShrunkArrayStore1124;
using CompactFst = LowOrderShrunkArrayFst1124;

const Store& StoreOf(const CompactFst& fst) {
  return *fst.GetCompactor()->GetCompactStore();
}

std::vector<StdArc> Arcs(const CompactFst& fst, int s) {
  std::vector<StdArc> arcs;
  for (ArcIterator<CompactFst> aiter(fst, s); !aiter.Done(); aiter.Next()) {
    arcs.push_back(aiter.Value());
  }
  return arcs;
}

TEST(ShrunkArrayFstDataTest, StateWithoutArcsOrFinalWeight) {
  StdVectorFst source;
  source.AddState();
  source.SetStart(0);
  const CompactFst fst(source);
  const Store& store = StoreOf(fst);
  EXPECT_EQ(1u, store.NumStates());
  EXPECT_EQ(0u, store.States(0));
  EXPECT_EQ(0u, store.States(1));
  EXPECT_EQ(0u, store.NumCompacts());
  EXPECT_EQ(0u, store.NumArcs());
  EXPECT_TRUE(Arcs(fst, 0).empty());
  EXPECT_EQ(StdArc::Weight::Zero(), fst.Final(0));
}

TEST(ShrunkArrayFstDataTest, FinalWeightStandsBeforeTheArcs) {
  StdVectorFst source;
  source.AddState();
  source.AddState();
  source.SetStart(0);
  source.SetFinal(0, 1.5);
  source.AddArc(0, StdArc(1, 2, 0.5, 1));
  source.AddArc(0, StdArc(3, 4, 0.25, 0));
  source.SetFinal(1, 2);  // Final weight only.
  const CompactFst fst(source);
  const Store& store = StoreOf(fst);
  EXPECT_EQ(3u, store.States(1) - store.States(0));
  EXPECT_EQ(255, store.Compacts(store.States(0)).ilabel);
  EXPECT_EQ(2u, fst.NumArcs(0));
  EXPECT_EQ(1.5, fst.Final(0).Value());
  const std::vector<StdArc> arcs = Arcs(fst, 0);
  ASSERT_EQ(2u, arcs.size());
  EXPECT_EQ(1, arcs[0].ilabel);
  EXPECT_EQ(4, arcs[1].olabel);
  EXPECT_EQ(0, arcs[1].nextstate);
  EXPECT_TRUE(Arcs(fst, 1).empty());
  EXPECT_EQ(2, fst.Final(1).Value());

  ArcIterator<CompactFst> aiter(fst, 0);
  aiter.Seek(1);
  EXPECT_EQ(3, aiter.Value().ilabel);
  aiter.Seek(2);
  EXPECT_TRUE(aiter.Done());
  aiter.Reset();
  EXPECT_EQ(1, aiter.Value().ilabel);

  // Copies share the columns and read the same arcs.
  const std::unique_ptr<CompactFst> copy(fst.Copy(true));
  EXPECT_EQ(Arcs(fst, 0).size(), Arcs(*copy, 0).size());
  EXPECT_EQ(1.5, copy->Final(0).Value());
}

TEST(ShrunkArrayFstDataTest, TypeIsTheSameForEveryElementWidth) {
  EXPECT_EQ("shrunk_array", Store::Type());
  using Element4424 = LowOrderCompactor<StdArc, uint32, uint32, uint16,
                                        uint32>::Element;
  EXPECT_EQ("shrunk_array", (ShrunkArrayFstData<Element4424, uint32>::Type()));
}

// Offsets of the five columns' byte counts in an aligned file are
// multiples of 16, and so are the keys and words after them.
TEST(ShrunkArrayFstDataTest, AlignedColumnsStartOnMultiplesOf16) {
  StdVectorFst source;
  for (int i = 0; i < 40; ++i) source.AddState();
  source.SetStart(0);
  for (int i = 0; i < 39; ++i) source.AddArc(i, StdArc(i, i + 1, i, i + 1));
  source.SetFinal(39, 0);
  std::ostringstream out;
  ASSERT_TRUE(CompactFst(source).Write(
      out, FstWriteOptions("test", true, true, true, /*align=*/true)));
  const std::string bytes = out.str();
  std::istringstream strm(bytes);
  FstHeader header;
  ASSERT_TRUE(header.Read(strm, "test"));
  size_t pos = strm.tellg();
  for (int column = 0; column < 5; ++column) {
    pos = (pos + 15) / 16 * 16;
    int64_t size;
    memcpy(&size, bytes.data() + pos, sizeof(size));
    pos += 16 + 16;  // Size, padding to 16, key; the words follow.
    pos += size;
  }
  EXPECT_EQ(bytes.size(), pos);
}

TEST(ShrunkArrayFstDataTest, WriteToAFailedStreamIsReported) {
  StdVectorFst source;
  source.AddState();
  source.SetStart(0);
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StoreOf(CompactFst(source)).Write(out, FstWriteOptions("out")));
  EXPECT_EQ("ERROR: Write: Write failed: out\n",
            testing::internal::GetCapturedStderr());
}

// A file of the shrunk-array type with the given header counts and column
// values, for data that the store's own writer never produces.
struct Columns {
  std::vector<uint64_t> states;  // Wider than the store's, to overflow it.
  std::vector<uint8_t> ilabels;
  std::vector<uint8_t> olabels;
  std::vector<uint16_t> weights;
  std::vector<uint32_t> nextstates;
};

template <class T>
void WriteColumn(const std::vector<T>& values, std::ostream* strm) {
  ShrunkArrayRegion region;
  std::vector<uint64_t> words;
  uint64_t key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
  region.dk0 = key[0];
  region.dk1 = key[1];
  region.words = ShrunkArray::CopyWords(words);
  region.num_words = words.size();
  WriteAlignedRegion(region, *strm, FstWriteOptions("test"));
}

std::string ShrunkFile(int64_t nstates, int64_t narcs, const Columns& c) {
  std::ostringstream strm;
  FstHeader header;
  header.SetFstType("compact_low_order_1124_shrunk_array");
  header.SetArcType("standard");
  header.SetVersion(2);
  header.SetStart(0);
  header.SetNumStates(nstates);
  header.SetNumArcs(narcs);
  header.Write(strm, "test");
  WriteColumn(c.states, &strm);
  WriteColumn(c.ilabels, &strm);
  WriteColumn(c.olabels, &strm);
  WriteColumn(c.weights, &strm);
  WriteColumn(c.nextstates, &strm);
  return strm.str();
}

std::unique_ptr<Fst<StdArc>> Read(const std::string& bytes, std::string* log) {
  std::istringstream strm(bytes);
  testing::internal::CaptureStderr();
  std::unique_ptr<Fst<StdArc>> fst(
      Fst<StdArc>::Read(strm, FstReadOptions("file")));
  *log = testing::internal::GetCapturedStderr();
  return fst;
}

TEST(ShrunkArrayFstDataTest, ColumnsAreCheckedOnReading) {
  // Two states; state 0: final weight and an arc to state 1.
  const Columns good = {{0, 2, 2}, {255, 1}, {255, 1}, {0, 0}, {~0u, 1}};
  std::string log;
  ASSERT_NE(nullptr, Read(ShrunkFile(2, 1, good), &log)) << log;

  struct Case {
    Columns columns;
    const char* reason;
  } cases[] = {
      {{{0, 2, 1}, good.ilabels, good.olabels, good.weights, good.nextstates},
       "state offsets decrease"},
      {{good.states, good.ilabels, good.olabels, good.weights, {~0u, 2}},
       "next state out of range"},
      {{good.states, {1, 255}, good.olabels, good.weights, {1, 1}},
       "final weight after an arc"},
      // An element count that does not fit the offsets.
      {{{0, 2, (uint64_t{1} << 32) + 2}, good.ilabels, good.olabels,
        good.weights, good.nextstates},
       "element count out of range"},
      // More arcs than the header's one: the walk stops at the second,
      // before the damage in state 1, so that it stays bounded by the
      // header however many elements constant columns claim.
      {{{0, 3, 4}, {255, 1, 1, 1}, {255, 1, 1, 1}, {0, 0, 0, 0},
        {~0u, 1, 1, 7}},
       "arc count differs from the header"},
      // An element count beyond every element column.
      {{{0, 2, 900}, good.ilabels, good.olabels, good.weights,
        good.nextstates},
       "Read: Failed to read ilabels"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nullptr, Read(ShrunkFile(2, 1, c.columns), &log)) << c.reason;
    EXPECT_THAT(log, HasSubstr(c.reason));
  }
}

// Damage far into long columns, at the ends of the runs the check reads
// them in: 30000 states of a final weight and two arcs each.
TEST(ShrunkArrayFstDataTest, LongColumnsAreCheckedToTheEnd) {
  const int kStates = 30000;
  Columns good;
  for (int s = 0; s <= kStates; ++s) good.states.push_back(3 * s);
  for (int s = 0; s < kStates; ++s) {
    good.ilabels.insert(good.ilabels.end(), {255, 1, 2});
    good.olabels.insert(good.olabels.end(), {255, 1, 2});
    good.weights.insert(good.weights.end(), {0, 0, 0});
    good.nextstates.insert(good.nextstates.end(),
                           {~0u, static_cast<uint32_t>(kStates - 1 - s),
                            static_cast<uint32_t>(s)});
  }
  std::string log;
  ASSERT_NE(nullptr, Read(ShrunkFile(kStates, 2 * kStates, good), &log))
      << log;

  const size_t last = good.ilabels.size() - 1;
  // Swaps element i (a final weight) with element i + 2 (an arc).
  auto Swap = [](Columns* c, size_t i) {
    std::swap(c->ilabels[i], c->ilabels[i + 2]);
    std::swap(c->nextstates[i], c->nextstates[i + 2]);
  };
  struct Case {
    const char* reason;
    std::function<void(Columns*)> damage;
  } cases[] = {
      {"next state out of range",
       [&](Columns* c) { c->nextstates[last] = kStates; }},
      // A final weight moved behind the arcs, the counts kept.
      {"final weight after an arc", [&](Columns* c) { Swap(c, 3 * 16384); }},
      {"final weight after an arc", [&](Columns* c) { Swap(c, last - 2); }},
      {"state offsets decrease",
       [&](Columns* c) { c->states[kStates - 1] = c->states[kStates] + 1; }},
      // No damage: a state of no elements where the next one starts with
      // a final weight, its elements those of both, one more arc.
      {nullptr, [&](Columns* c) {
         c->states[kStates - 1] = c->states[kStates - 2];
         c->ilabels[last - 2] = 1;
         c->nextstates[last - 2] = 0;
       }},
  };
  for (const Case& c : cases) {
    Columns damaged = good;
    c.damage(&damaged);
    const int64_t narcs = c.reason == nullptr ? 2 * kStates + 1 : 2 * kStates;
    std::unique_ptr<Fst<StdArc>> fst =
        Read(ShrunkFile(kStates, narcs, damaged), &log);
    if (c.reason == nullptr) {
      EXPECT_NE(nullptr, fst) << log;
      continue;
    }
    EXPECT_EQ(nullptr, fst) << c.reason;
    EXPECT_THAT(log, HasSubstr(c.reason));
  }
}

bool SameArc(const StdArc& a, const StdArc& b) {
  return a.ilabel == b.ilabel && a.olabel == b.olabel &&
         a.nextstate == b.nextstate && a.weight.Value() == b.weight.Value();
}

// The arcs of state s from each iterator's position on are the same.
void ExpectSameArcs(ArcIterator<LowOrderCompactFst1124>* want,
                    ArcIterator<CompactFst>* got, int s) {
  for (; !want->Done(); want->Next(), got->Next()) {
    ASSERT_FALSE(got->Done());
    ASSERT_TRUE(SameArc(want->Value(), got->Value())) << s;
  }
  EXPECT_TRUE(got->Done());
}

// Every way of reading the shrunk store gives what the default store over
// the same transducer gives, bit for bit: arcs in order, arcs reached by
// seeking (so not in order), final weights, arc counts and elements,
// before and after a round trip through bytes.
TEST(ShrunkArrayFstDataTest, ReadsLikeTheDefaultStore) {
  StdVectorFst source;
  std::mt19937 random(11);
  const int kStates = 3000;
  for (int s = 0; s < kStates; ++s) source.AddState();
  source.SetStart(0);
  for (int s = 0; s < kStates; ++s) {
    // Up to 300 arcs, so that states span the column blocks, and some of
    // 20, more than a state copies but fewer than a thread keeps.
    const int arcs = s % 97 == 0   ? 300
                     : s % 89 == 0 ? 20
                                   : static_cast<int>(random() % 6);
    for (int a = 0; a < arcs; ++a) {
      const int label = static_cast<int>(random() % (s % 2 ? 8 : 250));
      source.AddArc(s, StdArc(label, static_cast<int>(random() % 250),
                              (random() % 5000) / 7.0f,
                              static_cast<int>(random() % kStates)));
    }
    if (s % 3 == 0) source.SetFinal(s, (random() % 100) / 3.0f);
  }
  const LowOrderCompactFst1124 expected(source);
  const CompactFst built(source);
  std::stringstream strm;
  ASSERT_TRUE(built.Write(strm, FstWriteOptions("test")));
  std::unique_ptr<CompactFst> read(
      CompactFst::Read(strm, FstReadOptions("test")));
  ASSERT_NE(nullptr, read);
  const CompactFst* const both[] = {&built, read.get()};
  for (const CompactFst* fst : both) {
    const Store& store = StoreOf(*fst);
    const auto& plain = *expected.GetCompactor()->GetCompactStore();
    ASSERT_EQ(plain.NumCompacts(), store.NumCompacts());
    for (size_t i = 0; i < store.NumCompacts(); ++i) {
      const auto a = plain.Compacts(i);
      const auto b = store.Compacts(i);
      ASSERT_TRUE(a.ilabel == b.ilabel && a.olabel == b.olabel &&
                  a.weight == b.weight && a.nextstate == b.nextstate)
          << i;
      // Single reads of each field.
      ASSERT_TRUE(a.ilabel == store.ILabelOf(i) &&
                  a.olabel == store.OLabelOf(i) &&
                  a.weight == store.WeightOf(i) &&
                  a.nextstate == store.NextStateOf(i))
          << i;
    }
    for (int s = 0; s < kStates; ++s) {
      ASSERT_EQ(plain.States(s), store.States(s));
      ASSERT_EQ(expected.NumArcs(s), fst->NumArcs(s)) << s;
      ASSERT_EQ(expected.Final(s), fst->Final(s)) << s;
      ArcIterator<LowOrderCompactFst1124> want(expected, s);
      ArcIterator<CompactFst> got(*fst, s);
      ASSERT_NO_FATAL_FAILURE(ExpectSameArcs(&want, &got, s));
      const size_t n = expected.NumArcs(s);
      for (size_t k = 0; k < 2 * n; ++k) {
        const size_t position = (k * 7919 + s) % n;
        want.Seek(position);
        got.Seek(position);
        ASSERT_TRUE(SameArc(want.Value(), got.Value())) << s << " " << position;
      }
    }
    // States out of order, each iterator read while the next is set up.
    for (int k = 0; k < kStates; ++k) {
      const int s = (k * 7919) % kStates;
      ArcIterator<LowOrderCompactFst1124> want(expected, s);
      ArcIterator<CompactFst> got(*fst, s);
      ArcIterator<CompactFst> next(*fst, (s + 1) % kStates);
      ASSERT_NO_FATAL_FAILURE(ExpectSameArcs(&want, &got, s));
    }
  }
  // Walks in order over two stores in turn, as a composition of two
  // transducers makes them.
  for (int s = 0; s < kStates; ++s) {
    for (const CompactFst* fst : both) {
      ArcIterator<LowOrderCompactFst1124> want(expected, s);
      ArcIterator<CompactFst> got(*fst, s);
      ASSERT_NO_FATAL_FAILURE(ExpectSameArcs(&want, &got, s));
      ASSERT_EQ(expected.Final(s), fst->Final(s)) << s;
    }
  }
}

// Threads that walk one store at once each read through windows of their
// own, and read what one thread alone reads. Each thread has a safe copy
// of the transducer (its own cache and state for final weights); the copies
// share the store.
TEST(ShrunkArrayFstDataTest, ThreadsReadOneStoreAtOnce) {
  StdVectorFst source;
  std::mt19937 random(5);
  const int kStates = 2000;
  for (int s = 0; s < kStates; ++s) source.AddState();
  source.SetStart(0);
  for (int s = 0; s < kStates; ++s) {
    for (int a = static_cast<int>(random() % 7); a > 0; --a) {
      source.AddArc(s, StdArc(static_cast<int>(random() % 250),
                              static_cast<int>(random() % 250),
                              (random() % 1000) / 9.0f,
                              static_cast<int>(random() % kStates)));
    }
    if (s % 4 == 0) source.SetFinal(s, 0.5f);
  }
  const CompactFst fst(source);
  // Per state from `first` on: its arcs' fields summed, their weights
  // summed, and its final weight.
  using Sums = std::vector<std::tuple<int64_t, float, float>>;
  auto walk = [](const CompactFst& fst, int first) {
    Sums sums;
    for (int k = 0; k < kStates; ++k) {
      const int s = (first + k) % kStates;
      int64_t fields = 0;
      float weights = 0;
      for (ArcIterator<CompactFst> aiter(fst, s); !aiter.Done();
           aiter.Next()) {
        const StdArc& arc = aiter.Value();
        fields += arc.ilabel + arc.olabel * 251 + arc.nextstate * 63001;
        weights += arc.weight.Value();
      }
      sums.emplace_back(fields, weights, fst.Final(s).Value());
    }
    return sums;
  };
  std::vector<Sums> alone;
  for (int t = 0; t < 4; ++t) alone.push_back(walk(fst, t * 500));
  std::vector<Sums> together(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::unique_ptr<CompactFst> copy(fst.Copy(true));
      for (int round = 0; round < 5; ++round) {
        together[t] = walk(*copy, t * 500);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(alone[t], together[t]) << t;
}

}  // namespace
}  // namespace fst
