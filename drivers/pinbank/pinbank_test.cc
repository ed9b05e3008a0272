#include "pinbank.h"

#include <string>
#include <thread>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::HasSubstr;

// The NM10 id gives 64 lines; any other id, such as this series-6 one, gives 96.
constexpr unsigned short kNm10 = 0x27BC;
constexpr unsigned short kSeries6 = 0x1C4A;
// Offsets from the I/O base for banks 0, 1 and 2, in order, matching the driver's section table.
constexpr unsigned int kIoSelect[] = {0x04, 0x34, 0x44};
constexpr unsigned int kLevel[] = {0x0C, 0x38, 0x48};

class PinbankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_reset();
    bus_.number = 0;
    pdev_.dev.init_name = "0000:00:1f.0";
    pdev_.bus = &bus_;
    // Firmware gave every line but line 1 of each bank to GPIO use.
    for (unsigned int use_select : {0x00u, 0x30u, 0x40u}) {
      standin_set_port(use_select, ~0x2u);
    }
  }

  void TearDown() override {
    if (standin.chip) pinbank_remove(&pdev_);
  }

  // True when a probe left nothing behind.
  bool NothingHeld() const {
    // Every counter raised by probe's steps must be back to zero, and the driver data cleared,
    // after a failed probe has unwound.
    return standin.enabled == 0 && standin.regions == 0 &&
           standin.allocations == 0 && standin.chips == 0 &&
           pdev_.dev.driver_data == nullptr;
  }

  gpio_chip* Probe(unsigned short device) {
    // The log is printed on failure so the step that failed can be seen.
    EXPECT_EQ(pinbank_probe(&pdev_, device), 0) << standin.log;
    return standin.chip;
  }

  pci_bus bus_;
  pci_dev pdev_ = {};
};

TEST_F(PinbankTest, ProbeRegistersTheChip) {
  struct Case {
    unsigned short device;
    int lines;
    const char* region;
  } cases[] = {
      {kNm10, 64, "request_region 0x500 64 pinbank\n"},
      {kSeries6, 96, "request_region 0x500 128 pinbank\n"},
      {0x1E44, 96, "request_region 0x500 128 pinbank\n"},
  };
  for (const Case& c : cases) {
    // Reset for each case, because each case probes and removes again on the same device.
    SetUp();
    // A distinct value in bank 2's use-select shows whether probe read it: only 96-line chips do.
    standin_set_port(0x40, 0x12345678);
    gpio_chip* chip = Probe(c.device);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->ngpio, c.lines);
    EXPECT_STREQ(chip->label, "0000:00:1f.0");
    EXPECT_EQ(chip->parent, &pdev_.dev);
    EXPECT_EQ(chip->base, STANDIN_GPIO_BASE);  // asked for with -1
    EXPECT_FALSE(chip->can_sleep);
    pinbank* bank = static_cast<pinbank*>(pdev_.dev.driver_data);
    ASSERT_EQ(&bank->chip, chip);
    EXPECT_EQ(bank->io_base, 0x500u);
    EXPECT_EQ(bank->use_select[0], ~0x2u);
    EXPECT_EQ(bank->use_select[1], ~0x2u);
    // A 64-line chip never reads bank 2, which keeps the zero it got from kzalloc.
    EXPECT_EQ(bank->use_select[2], c.lines == 64 ? 0u : 0x12345678u);
    // The version line comes after enabling but before the enable result is checked, so it appears
    // even when enabling fails.
    EXPECT_EQ(std::string(standin.log),
              std::string("enable\ninfo: pinbank version 0.04.\nread_config 0x48\n") +
                  c.region + "kzalloc\ngpiochip_add\n");
    // Clearing the log leaves only remove's calls to compare.
    standin.log[0] = '\0';
    pinbank_remove(&pdev_);
    EXPECT_EQ(std::string(standin.log),
              std::string("gpiochip_remove\nrelease_region 0x500 ") +
                  (c.lines == 64 ? "64" : "128") +
                  "\ndisable\nkfree\ninfo: pinbank base 448 removed\n");
    EXPECT_TRUE(NothingHeld());
  }
}

TEST_F(PinbankTest, EachProbeFailureUndoesWhatWasDone) {
  const std::string failed = "err: pinbank failed!\n";
  const std::string start = "enable\ninfo: pinbank version 0.04.\n";
  const std::string config = start + "read_config 0x48\n";
  const std::string region = config + "request_region 0x500 128 pinbank\n";
  struct Case {
    const char* name;
    void (*script)();
    int error;
    std::string log;
  } cases[] = {
      {"enable", [] { standin.enable_result = -EIO; }, -EIO, start + failed},
      {"config read", [] { standin.config_status = PCIBIOS_DEVICE_NOT_FOUND; },
       -ENODEV,
       config + "err 0000:00:1f.0: failed retrieving IO base addr, got 134(0x0)\n"
                "disable\n" + failed},
      {"config register error", [] { standin.config_status = PCIBIOS_BAD_REGISTER_NUMBER; },
       -EFAULT,
       config + "err 0000:00:1f.0: failed retrieving IO base addr, got 135(0x0)\n"
                "disable\n" + failed},
      {"bit 0 clear", [] { standin.config_value = 0x500; }, -ENODEV,
       config + "err 0000:00:1f.0: failed retrieving IO base addr, got 0(0x500)\n"
                "disable\n" + failed},
      {"busy region", [] { standin.region_busy = true; }, -EBUSY,
       region + "err 0000:00:1f.0: error requesting REGION\ndisable\n" + failed},
      {"allocation", [] { standin.alloc_fails = true; }, -ENOMEM,
       region + "kzalloc\nerr 0000:00:1f.0: can't allocate pinbank structure\n"
                "release_region 0x500 128\ndisable\n" + failed},
      {"chip add", [] { standin.chip_add_result = -EINVAL; }, -EINVAL,
       region + "kzalloc\ngpiochip_add\nerr 0000:00:1f.0: pinbank gpiochip_add error -22\n"
                "kfree\nrelease_region 0x500 128\ndisable\n" + failed},
  };
  for (const Case& c : cases) {
    SetUp();
    c.script();
    // Always the 96-line id, so any region reserved is 128 ports.
    EXPECT_EQ(pinbank_probe(&pdev_, kSeries6), c.error) << c.name;
    EXPECT_EQ(std::string(standin.log), c.log) << c.name;
    EXPECT_TRUE(NothingHeld()) << c.name;
  }
}

TEST_F(PinbankTest, UnusableLinesRefuseQuietly) {
  gpio_chip* chip = Probe(kSeries6);
  ASSERT_NE(chip, nullptr);
  standin_set_port(kLevel[1], 0xffffffff);
  standin.log[0] = '\0';
  int writes = standin.port_writes;
  for (unsigned int line : {1u, 33u, 65u}) {
    EXPECT_EQ(chip->direction_input(chip, line), -1) << line;
    EXPECT_EQ(chip->direction_output(chip, line, 1), -1) << line;
    EXPECT_EQ(chip->get(chip, line), 0) << line;
    chip->set(chip, line, 1);
  }
  EXPECT_EQ(standin.port_writes, writes);
  EXPECT_STREQ(standin.log, "");
  // Past the last bank (the GPIO core never asks; a direct call can).
  EXPECT_EQ(chip->direction_input(chip, 96), -1);
  EXPECT_EQ(chip->get(chip, 96), 0);
  // Only the out-of-range check logs; a withheld line fails silently.
  EXPECT_STREQ(standin.log, "err: pinbank: bad offset 96\nerr: pinbank: bad offset 96\n");
  EXPECT_EQ(standin.port_writes, writes);
}

TEST_F(PinbankTest, LinesOfTheNm10SecondHalfAreUnusable) {
  gpio_chip* chip = Probe(kNm10);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->direction_output(chip, 70, 1), -1);
  EXPECT_EQ(chip->get(chip, 70), 0);
}

TEST_F(PinbankTest, DirectionsAndLevels) {
  gpio_chip* chip = Probe(kSeries6);
  ASSERT_NE(chip, nullptr);
  // All lines are inputs, so set must leave the level alone until the line becomes an output.
  standin_set_port(kIoSelect[0], 0xffffffff);  // all inputs
  standin_set_port(kLevel[0], 0);
  int writes = standin.port_writes;
  chip->set(chip, 4, 1);  // an input: nothing written
  EXPECT_EQ(standin.port_writes, writes);
  EXPECT_EQ(standin_port(kLevel[0]), 0u);

  EXPECT_EQ(chip->direction_output(chip, 4, 1), 0);
  EXPECT_EQ(standin_port(kIoSelect[0]), ~0x10u);
  EXPECT_EQ(standin_port(kLevel[0]), 0x10u);
  EXPECT_EQ(chip->get(chip, 4), 1);
  chip->set(chip, 4, 0);
  EXPECT_EQ(standin_port(kLevel[0]), 0u);
  EXPECT_EQ(chip->get(chip, 4), 0);

  EXPECT_EQ(chip->direction_input(chip, 4), 0);
  EXPECT_EQ(standin_port(kIoSelect[0]), 0xffffffffu);
}

TEST_F(PinbankTest, DirectionOutputWritesTheLevelBeforeSwitching) {
  gpio_chip* chip = Probe(kSeries6);
  ASSERT_NE(chip, nullptr);
  standin_set_port(kIoSelect[1], 0xffffffff);
  standin_set_port(kLevel[1], 0xffffffff);
  standin.log[0] = '\0';
  standin.log_port_writes = true;
  // Lines 32 and up are bank 1; line 34 is bit 2.
  EXPECT_EQ(chip->direction_output(chip, 34, 0), 0);
  // The level register at 0x538 (0x500 + 0x38) is written before io_select at 0x534. Both have bit
  // 2 cleared, giving 0xfffffffb.
  EXPECT_STREQ(standin.log, "outl 0x538 0xfffffffb\noutl 0x534 0xfffffffb\n");
}

TEST_F(PinbankTest, Line95IsBank2Bit31) {
  gpio_chip* chip = Probe(kSeries6);
  ASSERT_NE(chip, nullptr);
  standin_set_port(kIoSelect[2], 0xffffffff);
  standin_set_port(kLevel[2], 0);
  EXPECT_EQ(chip->direction_output(chip, 95, 1), 0);
  // Bit 31 is cleared in io_select and set in the level, yet get returns 1, not the raw mask.
  EXPECT_EQ(standin_port(kIoSelect[2]), 0x7fffffffu);
  EXPECT_EQ(standin_port(kLevel[2]), 0x80000000u);
  EXPECT_EQ(chip->get(chip, 95), 1);
}

TEST_F(PinbankTest, ConcurrentSetsOfOneBankLoseNoUpdate) {
  gpio_chip* chip = Probe(kSeries6);
  ASSERT_NE(chip, nullptr);
  // All lines are outputs, so every set does a read-modify-write of the level.
  standin_set_port(kIoSelect[0], 0);  // all outputs
  standin_set_port(kLevel[0], 0);
  // Each thread raises its own lines once per round: an update lost to
  // the other thread's stale read leaves a line low.
  auto raise = [chip](unsigned int first) {
    for (unsigned int line = first; line < first + 16; ++line) chip->set(chip, line, 1);
  };
  int lossy_rounds = 0;
  // A hundred rounds give the two threads many chances to interleave their read-modify-writes of
  // one register. The bank's spinlock must serialise them for every round to end fully raised.
  for (int round = 0; round < 100; ++round) {
    standin_set_port(kLevel[0], 0);
    std::thread low(raise, 0), high(raise, 16);
    low.join();
    high.join();
    if (standin_port(kLevel[0]) != ~0x2u) ++lossy_rounds;  // line 1 is unusable
  }
  EXPECT_EQ(lossy_rounds, 0);
}

}  // namespace
