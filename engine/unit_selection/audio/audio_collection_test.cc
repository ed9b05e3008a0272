/*
 * Checks AudioCollection against test voices rendered in memory by the us_test_voice tools, so
 * each read can be compared with the samples, marks and voicing the tools laid out. Voice wraps a
 * rendered composite audio file together with its collection. Features and Read turn a unit's
 * location into a bound feature map with the wanted context, and Decoded gives the samples each
 * coding should yield. The tests cover reads of every unit with and without context, the
 * middle-mark and start_pm edge cases, voicing labels, refused ids, headers and marks, missing
 * features, the header-only read and one WaveIO shared across recordings.
 */
#include "engine/unit_selection/audio/audio_collection.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/memory_file_resource_impl.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/unit_selection/audio/composite_file_collection_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/caf_writer.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/test_voice_files.h"
#include "tools/us_test_voice/units.h"
#include "tools/us_test_voice/wave_coding.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using us_test_voice::TestCafKind;
using us_test_voice::Recording;
using us_test_voice::Unit;

// Samples of context asked for on each side of a unit.
constexpr int kContext = 160;
typedef MemoryFileResourceImpl<SimpleFileResource> BufferResource;

// A collection over a composite audio file held in memory.
class Voice {
 public:
  // Members are built in declaration order: bytes_ is copied first, so file_ reads from this
  // object's own buffer. audio_ then reads from file_, and collection_ from audio_. Destruction
  // runs the other way round, so audio_ outlives the collection as the factory requires.
  explicit Voice(const std::string& bytes)
      : bytes_(bytes), file_(bytes_.data(), bytes_.size()) {
    ok_ = audio_.Read(&file_);
    collection_ = CreateCompositeAudioCollection(&audio_);
  }
  bool ok() const { return ok_; }
  const CompositeAudio& audio() const { return audio_; }
  const AudioCollection& collection() const { return *collection_; }
  const FileCollectionResource& files() const {
    return *collection_->file_collection();
  }

 private:
  std::string bytes_;
  BufferResource file_;
  CompositeAudio audio_;
  std::unique_ptr<AudioCollection> collection_;
  bool ok_;
};

// A sentinel for any Location field: Features leaves out every feature whose value equals it, not
// only the middle mark.
constexpr int kNoMid = -1000000;

// A unit's location features.
struct Location {
  int filename_id;
  int start_pm;
  int num_pm_to_mid;  // left out when kNoMid
  int num_pm_to_end;
};

// The features of the location, but for the one named `omit`.
std::unique_ptr<TreeMap> Features(const Location& location,
                                  const std::string& omit = "") {
  auto features = std::make_unique<TreeMap>();
  const std::pair<const char*, int> values[] = {
      {"filename_id", location.filename_id},
      {"start_pm", location.start_pm},
      {"num_pm_to_mid", location.num_pm_to_mid},
      {"num_pm_to_end", location.num_pm_to_end}};
  for (const auto& [name, value] : values) {
    // name is a C string and omit a std::string, so the comparison is by text; the default empty
    // omit matches no name.
    if (name != omit && value != kNoMid) features->SetInt(name, value);
  }
  return features;
}

Location LocationOf(const Unit& unit) {
  return {unit.filename_id, unit.start_pm, unit.num_pm_to_mid,
          unit.num_pm_to_end};
}

// Reads the unit with `context` samples wanted on each side.
bool Read(const AudioCollection& collection, TreeMap* features, int context,
          WaveIO* wave_io, UnitAudio* unit) {
  // The binding ties the map to the unit, so the map must live through the read. The context
  // vectors are only sized, because ReadSamples takes their sizes as the counts wanted.
  EXPECT_TRUE(BindUnitAudioFeatures(unit, features, ""));
  unit->extra_samples_start.resize(context);
  unit->extra_samples_end.resize(context);
  return collection.ReadUnitAudio(unit, wave_io);
}

// The voicing bits as the tool's bytes.
std::vector<uint8_t> VoicingBytes(const BitVector& voicing) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < voicing.size(); ++i) {
    // Each bit becomes a 0 or 1 byte, to compare with the tool's voicing labels.
    bytes.push_back(voicing.Get(i));
  }
  return bytes;
}

const std::vector<Recording>& Recordings16k() {
  // Built once and never freed, so the references handed out stay valid across tests.
  static const auto* const kRecordings =
      new std::vector<Recording>(us_test_voice::MakeRecordings(16000));
  return *kRecordings;
}

const Voice& Pcm16Voice() {
  static const Voice* const kVoice = new Voice(
      us_test_voice::LayOutCaf(1, us_test_voice::kPcm16, 0, Recordings16k())
          .Render());
  return *kVoice;
}

// The samples a decoder gives back for the tool's: mu-law loses precision,
// iSAC keeps only the waveform's shape, so it is taken from the whole
// recording's decoding.
std::vector<int16_t> Decoded(const TestCafKind& kind, const Voice& voice,
                             int id, const Recording& recording) {
  // PCM16 comes back exactly; mu-law is reproduced by passing each sample through the tool's
  // encode and decode.
  if (kind.coding == us_test_voice::kPcm16) return recording.samples;
  if (kind.coding == us_test_voice::kUlaw8) {
    std::vector<int16_t> samples;
    for (int16_t sample : recording.samples) {
      samples.push_back(us_test_voice::LinearFromUlaw(
          us_test_voice::UlawFromLinear(sample)));
    }
    return samples;
  }
  // For the remaining codings the expected samples are the whole entry's decoding from the
  // composite audio.
  return voice.audio().GetWave(id)->samples();
}

void ExpectSamples(const std::vector<int16_t>& actual,
                   const std::vector<int16_t>& expected, int tolerance) {
  // An ASSERT here returns from this helper only, stopping the comparison at the first mismatch
  // while the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
  }
}

TEST(AudioCollectionTest, ReadsEveryToolUnitWithItsContext) {
  ScopedLogCapture log(kLogLevelWarning);
  for (const TestCafKind& kind : us_test_voice::TestCafFiles()) {
    SCOPED_TRACE(kind.file_name);
    const std::vector<Recording> recordings =
        us_test_voice::MakeRecordings(kind.sample_rate);
    const Voice voice(us_test_voice::MakeTestCaf(kind).Render());
    ASSERT_TRUE(voice.ok());
    EXPECT_EQ(voice.collection().GetSamplingRate(), kind.sample_rate);
    std::vector<std::vector<int16_t>> decoded;
    for (size_t id = 0; id < recordings.size(); ++id) {
      decoded.push_back(Decoded(kind, voice, id, recordings[id]));
    }
    // A range's iSAC decoding warms up on two frames only.
    const int tolerance = kind.coding >= us_test_voice::kIsac18kbps ? 160 : 0;
    WaveIO wave_io;
    // These counters make sure both fallbacks are exercised: a start context dropped while the end
    // context fits, and all context dropped.
    int without_start_context = 0;
    int without_context = 0;
    for (const Unit& tool_unit : us_test_voice::MakeUnits(recordings)) {
      SCOPED_TRACE(recordings[tool_unit.filename_id].name + " " +
                   tool_unit.name);
      const std::vector<int16_t>& recording = decoded[tool_unit.filename_id];
      const std::unique_ptr<TreeMap> features =
          Features(LocationOf(tool_unit));
      UnitAudio unit;
      ASSERT_TRUE(Read(voice.collection(), features.get(), kContext,
                       &wave_io, &unit));
      EXPECT_TRUE(unit.IsValid());
      EXPECT_EQ(unit.wave_start, tool_unit.wave_start);
      EXPECT_EQ(unit.pitchmarks, tool_unit.pitch_marks);
      EXPECT_EQ(VoicingBytes(unit.voicing), tool_unit.voicing);
      EXPECT_EQ(unit.mid_frame_centre,
                tool_unit.pitch_marks[tool_unit.num_pm_to_mid - 1]);
      const int start = tool_unit.wave_start;
      // end is one past the unit's last sample, since last_frame_end is that sample's offset from
      // wave_start.
      const int end = start + unit.last_frame_end + 1;
      const auto at = [&](int sample) { return recording.begin() + sample; };
      // Only PCM16 must equal the tool's unit samples exactly; every coding is also compared with
      // its decoded recording within the tolerance.
      if (kind.coding == us_test_voice::kPcm16) {
        EXPECT_EQ(unit.samples, tool_unit.samples);
      }
      ExpectSamples(unit.samples, std::vector<int16_t>(at(start), at(end)),
                    tolerance);
      // When the end context runs past the recording, ReadSamples falls back to no context at all,
      // so a start context also needs end_context. For example, a unit ending 100 samples before
      // the recording's end gets neither context, wherever it starts.
      const bool end_context = end + kContext <= int(recording.size());
      const bool start_context = end_context && start >= kContext;
      without_start_context += end_context && !start_context;
      without_context += !end_context;
      ExpectSamples(unit.extra_samples_start,
                    start_context ? std::vector<int16_t>(at(start - kContext),
                                                         at(start))
                                  : std::vector<int16_t>(),
                    tolerance);
      ExpectSamples(unit.extra_samples_end,
                    end_context ? std::vector<int16_t>(at(end),
                                                       at(end + kContext))
                                : std::vector<int16_t>(),
                    tolerance);
    }
    // Every coding must have some unit near a recording's end; the early-start case is required
    // only at 16000 Hz.
    EXPECT_GT(without_context, 0);
    if (kind.sample_rate == 16000) {
      EXPECT_GT(without_start_context, 0);
    }
  }
  // Only the reads of context past a recording's end fail, before the
  // reads without context.
  for (const std::string& text : log.Texts(kLogLevelError)) {
    EXPECT_THAT(text, HasSubstr("ReadWaveSamples"));
  }
  EXPECT_THAT(log.Texts(kLogLevelWarning), IsEmpty());
}

const std::vector<Unit>& Units16k() {
  static const auto* const kUnits =
      new std::vector<Unit>(us_test_voice::MakeUnits(Recordings16k()));
  return *kUnits;
}

// The first unit of that name in the first recording.
const Unit& FirstUnit(const std::string& name) {
  for (const Unit& unit : Units16k()) {
    if (unit.name == name) return unit;
  }
  // Falls back to the first unit so a misspelt name fails the test without ending it.
  ADD_FAILURE() << name;
  return Units16k()[0];
}

TEST(AudioCollectionTest, UnitWithoutMiddleMarkTakesTheMeanOfItsCentres) {
  const Unit& tool_unit = FirstUnit("s-a");
  Location location = LocationOf(tool_unit);
  location.num_pm_to_mid = kNoMid;
  const std::unique_ptr<TreeMap> features = Features(location);
  // An omitted middle mark must be read without any log at all, even at debug level.
  ScopedLogCapture log(kLogLevelDebug);
  UnitAudio unit;
  WaveIO wave_io;
  ASSERT_TRUE(Read(Pcm16Voice().collection(), features.get(), 0, &wave_io,
                   &unit));
  EXPECT_THAT(log.messages(), IsEmpty());
  // An integer mean: centres 100 and 251 give 175.
  EXPECT_EQ(unit.mid_frame_centre,
            (unit.first_frame_centre + unit.last_frame_centre) / 2);
  EXPECT_EQ(unit.pitchmarks, tool_unit.pitch_marks);
}

TEST(AudioCollectionTest, StartPmZeroIsReadAsOne) {
  const Unit& tool_unit = FirstUnit("#-sil");
  // The unit must start at mark 1, so that start_pm 0, taken as 1 by the header read and by
  // ReadSamplesAndPitchmarks, yields the same unit. The header read only logs a warning for it.
  ASSERT_EQ(tool_unit.start_pm, 1);
  Location location = LocationOf(tool_unit);
  location.start_pm = 0;
  const std::unique_ptr<TreeMap> features = Features(location);
  ScopedLogCapture log;
  UnitAudio unit;
  WaveIO wave_io;
  ASSERT_TRUE(Read(Pcm16Voice().collection(), features.get(), 0, &wave_io,
                   &unit));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr(
                  "ReadUnitAudioHeaderInfo: start_pm (0) should be higher "
                  "than 0")));
  EXPECT_EQ(unit.wave_start, tool_unit.wave_start);
  EXPECT_EQ(unit.samples, tool_unit.samples);
  EXPECT_EQ(unit.pitchmarks, tool_unit.pitch_marks);
  EXPECT_TRUE(unit.IsValid());
}

TEST(AudioCollectionTest, AnyNonZeroVoicingLabelIsVoiced) {
  std::vector<Recording> recordings = {Recordings16k()[0]};
  const Unit& tool_unit = FirstUnit("a-s");
  const int first = tool_unit.start_pm;
  // The recording's label at index start_pm becomes the unit's bit 0, and the next becomes bit 1;
  // a label of 2 must read as voiced.
  recordings[0].voicing[first] = 2;
  recordings[0].voicing[first + 1] = 0;
  const Voice voice(
      us_test_voice::LayOutCaf(3, us_test_voice::kPcm16, 0, recordings)
          .Render());
  const std::unique_ptr<TreeMap> features = Features(LocationOf(tool_unit));
  UnitAudio unit;
  WaveIO wave_io;
  ASSERT_TRUE(Read(voice.collection(), features.get(), 0, &wave_io, &unit));
  EXPECT_TRUE(unit.voicing.Get(0));
  EXPECT_FALSE(unit.voicing.Get(1));
}

TEST(AudioCollectionTest, WithoutCompositeAudioThereIsNothingToRead) {
  // A default-constructed resource has no audio, so its lookups give empty values and its reads
  // fail.
  CompositeFileCollectionResource files;
  EXPECT_EQ(files.GetNumEntries(), 0);
  EXPECT_EQ(files.GetSamplingRate(), 22050);
  EXPECT_EQ(files.FindEntry("sass_1"), -1);
  EXPECT_EQ(files.GetEntryName(0), "");
  EXPECT_EQ(files.GetChecksum(), 0u);
  EXPECT_EQ(files.GetWave(0), nullptr);
  EXPECT_EQ(files.GetTrack(0), nullptr);
  EXPECT_EQ(files.ReadPitchmark(0, 0), 0);
  ScopedLogCapture log;
  std::vector<int16_t> samples;
  WaveIO wave_io;
  int32_t mark;
  uint8_t label;
  UnitAudio unit;
  EXPECT_FALSE(files.ReadWaveSamples(0, 0, 1, &samples, &wave_io));
  EXPECT_FALSE(files.ReadPitchmarks(0, 0, 1, &mark));
  EXPECT_FALSE(files.ReadVoicedUnvoicedLabels(0, 0, 1, &label));
  EXPECT_FALSE(files.ReadUnitAudioParam(0, 1, 1, 1, true, &unit));
  // One error from each of the four reads.
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 4u);
}

TEST(AudioCollectionTest, ReadsRefuseIdsOutsideTheEntries) {
  const FileCollectionResource& files = Pcm16Voice().files();
  const int count = files.GetNumEntries();
  ASSERT_EQ(count, static_cast<int>(Recordings16k().size()));
  EXPECT_EQ(files.GetEntryName(count - 1), Recordings16k().back().name);
  // -1 and count are the first ids just below and just above the valid range 0 to count - 1.
  for (int id : {-1, count}) {
    ScopedLogCapture log;
    std::vector<int16_t> samples;
    WaveIO wave_io;
    int32_t mark;
    uint8_t label;
    UnitAudio unit;
    EXPECT_FALSE(files.ReadWaveSamples(id, 0, 1, &samples, &wave_io));
    EXPECT_FALSE(files.ReadPitchmarks(id, 0, 1, &mark));
    EXPECT_FALSE(files.ReadVoicedUnvoicedLabels(id, 0, 1, &label));
    EXPECT_FALSE(files.ReadUnitAudioParam(id, 1, 1, 1, true, &unit));
    const std::string message = "Invalid filename id: " + std::to_string(id);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(message), HasSubstr(message),
                            HasSubstr(message), HasSubstr(message)));
  }
}

TEST(AudioCollectionTest, UnitHeadersOutsideTheMarksAreRefused) {
  const int marks = static_cast<int>(Recordings16k()[0].pitch_marks.size());
  constexpr char kCannotRead[] =
      "ReadUnitAudioParam: cannot read all the parameters";
  struct Case {
    int start_pm, num_pm_to_mid, num_pm_to_end;
    const char* message;
  };
  // A unit spans marks s - 1 to s + e. So the last case spans 9 to 12 (10 - 1 to 10 + 2), while
  // its middle mark, 10 - 1 + 20 = 29, lies outside that span. In the large case, s + e is
  // 2147485000, past the int range.
  const Case cases[] = {
      // The mark after the last is past the marks.
      {marks - 3, 1, 3, kCannotRead},
      {marks - 3, kNoMid, 3, kCannotRead},
      {10, -20, 2, kCannotRead},  // a middle mark before the entry's
      {10, 1, -1, kCannotRead},   // a negative mark count
      {2147483000, 1, 2000, kCannotRead},
      // A middle mark of the entry, but far past the unit.
      {10, 20, 2, "ReadUnitAudioParam: marks 9 to 12 of entry 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_pm << " " << c.num_pm_to_mid
                                    << " " << c.num_pm_to_end);
    const std::unique_ptr<TreeMap> features =
        Features({0, c.start_pm, c.num_pm_to_mid, c.num_pm_to_end});
    ScopedLogCapture log;
    UnitAudio unit;
    WaveIO wave_io;
    EXPECT_FALSE(Read(Pcm16Voice().collection(), features.get(), 0,
                      &wave_io, &unit));
    // The header-only read fails the same way but adds only the resource's message, which gives
    // the third expected error.
    EXPECT_FALSE(Pcm16Voice().collection().ReadUnitAudioInfo(&unit));
    EXPECT_THAT(
        log.Texts(kLogLevelError),
        ElementsAre(
            HasSubstr(c.message),
            HasSubstr("ReadSamplesAndPitchmarks: Unsuccessful attempt was "
                      "made to read unit audio parameters: filename_id = 0"),
            HasSubstr(c.message)));
    // The failed header read leaves the sample vector unsized.
    EXPECT_THAT(unit.samples, IsEmpty());
  }
}

TEST(AudioCollectionTest, MarksOutsideTheRecordingAreRefused) {
  const Unit& tool_unit = FirstUnit("s-a");
  const int first = tool_unit.start_pm;
  const int n = static_cast<int>(Recordings16k()[0].samples.size());
  struct Case {
    int mark;   // the damaged one
    int value;
    const char* message;
  };
  // The first three damage marks the header read checks: the unit's start mark, its end mark (set
  // to n, one past the last sample) and its middle mark. The last two are caught only after the
  // samples are read, by the check of the marks against the unit's span.
  const Case cases[] = {
      {first - 1, -5, "ReadUnitAudioParam: marks"},
      {first + tool_unit.num_pm_to_end, n, "ReadUnitAudioParam: marks"},
      {first - 1 + tool_unit.num_pm_to_mid, 2000000000,
       "ReadUnitAudioParam: marks"},
      {first + 1, -2000000000, "to read pitchmarks"},
      {first + 2, 2000000000, "to read pitchmarks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    std::vector<Recording> recordings = {Recordings16k()[0]};
    // A copy, so the shared recordings stay undamaged for other tests.
    recordings[0].pitch_marks[c.mark] = c.value;
    const Voice voice(
        us_test_voice::LayOutCaf(2, us_test_voice::kPcm16, 0, recordings)
            .Render());
    ASSERT_TRUE(voice.ok());
    const std::unique_ptr<TreeMap> features =
        Features(LocationOf(tool_unit));
    ScopedLogCapture log;
    UnitAudio unit;
    WaveIO wave_io;
    EXPECT_FALSE(Read(voice.collection(), features.get(), kContext, &wave_io,
                      &unit));
    EXPECT_THAT(log.Texts(kLogLevelError),
                testing::Contains(HasSubstr(c.message)));
  }
}

TEST(AudioCollectionTest, MissingLocationFeaturesFailTheRead) {
  const Unit& tool_unit = FirstUnit("s-a");
  for (const char* name :
       {"filename_id", "start_pm", "num_pm_to_end", "num_pm_to_mid"}) {
    SCOPED_TRACE(name);
    for (bool missing : {true, false}) {
      std::unique_ptr<TreeMap> features =
          Features(LocationOf(tool_unit), name);
      // Each feature is tried twice: left out, and given as the string "3", which is rejected as
      // not an integer.
      if (!missing) features->SetString(name, "3");
      // A missing middle mark is allowed.
      if (missing && std::string(name) == "num_pm_to_mid") continue;
      ScopedLogCapture log;
      UnitAudio unit;
      WaveIO wave_io;
      EXPECT_FALSE(Read(Pcm16Voice().collection(), features.get(), 0,
                        &wave_io, &unit));
      EXPECT_FALSE(Pcm16Voice().collection().ReadUnitAudioInfo(&unit));
      const std::string message =
          std::string("Feature '") + name + "' not defined!";
      // One message per call, since the location read stops at the first bad feature.
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr(message), HasSubstr(message)));
    }
  }
  ScopedLogCapture log;
  // A unit with no features bound fails at the location read, before any audio is touched.
  UnitAudio unbound;
  WaveIO wave_io;
  EXPECT_FALSE(Pcm16Voice().collection().ReadUnitAudio(&unbound, &wave_io));
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr("Feature '")));
}

TEST(AudioCollectionTest, HeaderReadGivesThePositionsOnly) {
  const Unit& tool_unit = FirstUnit("i-t");
  const std::unique_ptr<TreeMap> features = Features(LocationOf(tool_unit));
  UnitAudio unit;
  ASSERT_TRUE(BindUnitAudioFeatures(&unit, features.get(), ""));
  ASSERT_TRUE(Pcm16Voice().collection().ReadUnitAudioInfo(&unit));
  EXPECT_EQ(unit.wave_start, tool_unit.wave_start);
  EXPECT_EQ(unit.first_frame_centre, tool_unit.pitch_marks.front());
  EXPECT_EQ(unit.last_frame_centre, tool_unit.pitch_marks.back());
  EXPECT_EQ(unit.mid_frame_centre,
            tool_unit.pitch_marks[tool_unit.num_pm_to_mid - 1]);
  // last_frame_end is the offset of the unit's last sample, so the unit holds last_frame_end + 1
  // samples.
  EXPECT_EQ(unit.last_frame_end + 1,
            static_cast<int>(tool_unit.samples.size()));
  EXPECT_EQ(unit.unit_duration, unit.last_frame_end - unit.first_frame_centre);
  // The header read sizes the sample vector with zeros and reads no marks.
  EXPECT_EQ(unit.samples, std::vector<int16_t>(tool_unit.samples.size(), 0));
  EXPECT_THAT(unit.pitchmarks, IsEmpty());
}

// Units of a few marks starting in each frame of the recording.
std::vector<Location> UnitsByFrame(const Recording& recording, int id,
                                   int frames) {
  std::vector<Location> locations;
  const std::vector<int32_t>& marks = recording.pitch_marks;
  for (int frame = 0; frame < frames; ++frame) {
    // s starts at 1 so that s - 1, the unit's start mark, is a valid index; s + 4 < size keeps the
    // end mark s + 3 inside, with one mark to spare.
    for (int s = 1; s + 4 < static_cast<int>(marks.size()); ++s) {
      // Takes the first s whose start mark is at or past sample 480 * frame. A frame past the last
      // such mark adds nothing, so the two lists below could differ in length.
      if (marks[s - 1] >= 480 * frame) {
        locations.push_back({id, s, 2, 3});
        break;
      }
    }
  }
  return locations;
}

TEST(AudioCollectionTest, OneWaveIoReadsAlternateRecordingsLikeFreshOnes) {
  const std::vector<TestCafKind>& kinds = us_test_voice::TestCafFiles();
  for (const TestCafKind& kind : kinds) {
    if (kind.coding < us_test_voice::kIsac18kbps) continue;
    SCOPED_TRACE(kind.file_name);
    const Voice voice(us_test_voice::MakeTestCaf(kind).Render());
    const std::vector<Location> a = UnitsByFrame(Recordings16k()[2], 2, 12);
    const std::vector<Location> b = UnitsByFrame(Recordings16k()[5], 5, 12);
    ASSERT_EQ(a.size(), b.size());
    WaveIO shared;
    // Units of recordings 2 and 5 alternate through the shared WaveIO, and each must match a read
    // of the same unit through a WaveIO of its own. State kept from the other recording must
    // therefore not change the samples or the contexts.
    for (size_t k = 0; k < a.size(); ++k) {
      for (const Location& location : {a[k], b[k]}) {
        const std::unique_ptr<TreeMap> features = Features(location);
        UnitAudio unit;
        UnitAudio fresh_unit;
        WaveIO fresh;
        ASSERT_TRUE(Read(voice.collection(), features.get(), kContext,
                         &shared, &unit));
        ASSERT_TRUE(Read(voice.collection(), features.get(), kContext, &fresh,
                         &fresh_unit));
        EXPECT_EQ(unit.samples, fresh_unit.samples);
        EXPECT_EQ(unit.extra_samples_start, fresh_unit.extra_samples_start);
        EXPECT_EQ(unit.extra_samples_end, fresh_unit.extra_samples_end);
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
