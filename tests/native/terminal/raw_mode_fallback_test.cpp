// Kernel stand-ins that refuse some requests and pass everything else to a
// real pseudo-terminal: mostly to reach the older TCGETS/TCSETS requests.
#include <gtest/gtest.h>

#include <cerrno>

#include "terminal/raw_mode.hpp"
#include "terminal/terminal_attributes.hpp"
#include "pty_fixture.hpp"
#include "terminal_test_support.hpp"
#include "termios_oracle.hpp"

namespace celldelta {
namespace {

using terminal_test::differences;
using terminal_test::libcAttributes;
using terminal_test::libcRaw;
using terminal_test::runInChild;

// Runs RawModeState and readAttributes with an injected ioctl function that answers chosen
// requests with an error and forwards the others. The error decides the path: ENOTTY or EACCES
// leads on to the older request, while EIO and EINVAL end the operation. Cases that switch modes
// run in a child that puts the pseudo-terminal on descriptor 0 and returns a text, empty on
// success. The terminal is shared with the parent, which can therefore inspect it afterwards.
template <long Error, bool RefuseRead, bool RefuseWrite>
long refusing(int fd, unsigned long request, void* arg) {
  if ((RefuseRead && request == kTcgets2) || (RefuseWrite && request == kTcsets2)) {
    // Failure is a negative errno in the result, as the kernel itself returns it; errno is not
    // touched.
    return -Error;
  }
  return directIoctl(fd, request, arg);
}

std::string describe(const std::expected<void, OsError>& result) {
  return result ? "success" : result.error().displayText();
}

TermiosRecord kernelRecord(int fd) {
  TermiosRecord record{};
  EXPECT_EQ(directIoctl(fd, kTcgets2, &record), 0);
  return record;
}

void setSpeedCodes(int fd, std::uint32_t output, std::uint32_t input, std::uint32_t arbitrary) {
  TermiosRecord record = kernelRecord(fd);
  // Both code fields are cleared first, as old bits would mix with the new ones. Input uses the
  // same codes as output, moved up by kIbaudShift; the two speed numbers below count only with
  // kBother.
  record.c_cflag = (record.c_cflag & ~(kCbaud | kCibaud)) | output | input << kIbaudShift;
  record.c_ispeed = arbitrary;
  record.c_ospeed = arbitrary;
  ASSERT_EQ(directIoctl(fd, kTcsets2, &record), 0);
  // The kernel keeps the codes (and an arbitrary speed) as given.
  EXPECT_EQ(kernelRecord(fd).c_cflag & (kCbaud | kCibaud), output | input << kIbaudShift);
}

using FallbackTest = terminal_test::PtyTest;

// The kernel's own speed decoding is the judge of the older read's decoding,
// for every fixed speed code, with the input speed given and left at B0.
TEST_F(FallbackTest, OlderReadDecodesEverySpeedCodeAsTheKernelDoes) {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t code = 0; code < 16; ++code) codes.push_back(code);
  // kBother is left out because it names no fixed speed but points to the speed numbers.
  for (std::uint32_t code = kBother + 1; code <= kCbaud; ++code) codes.push_back(code);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Code 0 makes the input follow the output speed. The list has at least 16 entries, so the one
    // seven places on always differs from the output code.
    for (std::uint32_t input : {std::uint32_t{0}, codes[(i + 7) % codes.size()]}) {
      setSpeedCodes(slave(), codes[i], input, 0);
      auto older = readAttributes(refusing<ENOTTY, true, false>, slave());
      ASSERT_TRUE(older) << older.error().displayText();
      EXPECT_EQ(*older, kernelRecord(slave())) << "output code " << codes[i] << " input " << input;
    }
  }
}

struct WorkingFallback {
  const char* name;
  IoctlFunction ioctl;
};

void PrintTo(const WorkingFallback& param, std::ostream* os) { *os << param.name; }

class FallbackWorksTest : public FallbackTest,
                          public ::testing::WithParamInterface<WorkingFallback> {};

TEST_P(FallbackWorksTest, EnableAndDisableGoThroughTheOlderRequests) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              // The state works on standard input, so the pseudo-terminal has to become descriptor
              // 0 before enable.
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              RawModeState state(GetParam().ioctl);
              const termios before = libcAttributes(0);
              if (auto r = state.enable(); !r) return "enable: " + describe(r);
              if (auto d = differences(libcRaw(before), libcAttributes(0)); !d.empty()) {
                return "after enable: " + d;
              }
              if (auto r = state.disable(); !r) return "disable: " + describe(r);
              if (state.isRaw()) return "still raw";
              return differences(before, libcAttributes(0));
            }),
            "");
}

// Each request falls back by itself: ReadRefused reads by the older one and sets by the newer,
// SetRefused the reverse.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FallbackWorksTest,
    ::testing::Values(WorkingFallback{"BothRefusedNotATty", refusing<ENOTTY, true, true>},
                      WorkingFallback{"BothRefusedAccess", refusing<EACCES, true, true>},
                      WorkingFallback{"ReadRefused", refusing<ENOTTY, true, false>},
                      WorkingFallback{"SetRefused", refusing<EACCES, false, true>}),
    [](const auto& instance) { return std::string(instance.param.name); });

enum class Speeds { Fixed, ArbitraryOutput, ArbitraryInput };

struct FailingEnable {
  const char* name;
  IoctlFunction ioctl;
  Speeds speeds;
  int expectedErrno;
};

void PrintTo(const FailingEnable& param, std::ostream* os) { *os << param.name; }

class FallbackFailsTest : public FallbackTest,
                          public ::testing::WithParamInterface<FailingEnable> {};

TEST_P(FallbackFailsTest, EnableFailsAndLeavesTheTerminalAlone) {
  const FailingEnable& param = GetParam();
  if (param.speeds == Speeds::ArbitraryOutput) setSpeedCodes(slave(), kBother, 0, 12345);
  if (param.speeds == Speeds::ArbitraryInput) setSpeedCodes(slave(), 0xF, kBother, 12345);
  // Taken after the speeds are set, so the comparison at the end covers them too.
  const TermiosRecord before = kernelRecord(slave());
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              RawModeState state(param.ioctl);
              auto r = state.enable();
              // A success has to be caught first, as only a failed result has an error to read.
              if (r || r.error().number != param.expectedErrno) {
                return "enable: want errno " + std::to_string(param.expectedErrno) + ", got " +
                       describe(r);
              }
              if (state.isRaw()) return "raw after a failed enable";
              return "";
            }),
            "");
  EXPECT_EQ(kernelRecord(slave()), before);
}

// Where the speed does not fit, enable reports ERANGE instead of the refusal that led to the older
// request; EIO and EINVAL come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FallbackFailsTest,
    ::testing::Values(
        // The older read cannot name an arbitrary speed.
        FailingEnable{"ReadArbitraryOutput", refusing<ENOTTY, true, true>,
                      Speeds::ArbitraryOutput, ERANGE},
        FailingEnable{"ReadArbitraryInput", refusing<EACCES, true, false>,
                      Speeds::ArbitraryInput, ERANGE},
        // The newer read succeeds, but the older set cannot carry the speed.
        FailingEnable{"SetArbitraryOutput", refusing<ENOTTY, false, true>,
                      Speeds::ArbitraryOutput, ERANGE},
        FailingEnable{"SetArbitraryInput", refusing<EACCES, false, true>,
                      Speeds::ArbitraryInput, ERANGE},
        // Other errors end the operation without trying the older requests.
        FailingEnable{"ReadOtherError", refusing<EIO, true, false>, Speeds::Fixed, EIO},
        FailingEnable{"SetOtherError", refusing<EINVAL, false, true>, Speeds::Fixed, EINVAL}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Installs raw attributes but refuses to put canonical ones back.
long refusingToLeaveRawMode(int fd, unsigned long request, void* arg) {
  // Raw attributes have ICANON cleared and the fixture's cooked ones have it set, so this flag
  // tells a restore from an enable. The cast holds only for kTcsets2, which is why the request is
  // compared first.
  if (request == kTcsets2 && (static_cast<TermiosRecord*>(arg)->c_lflag & ICANON) != 0) {
    return -EIO;
  }
  return directIoctl(fd, request, arg);
}

TEST_F(FallbackTest, FailedRestoreKeepsTheSavedAttributesForALaterTry) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              RawModeState state(refusingToLeaveRawMode);
              if (auto r = state.enable(); !r) return "enable: " + describe(r);
              // The second try is the proof: had the first dropped the saved attributes, this
              // disable would have nothing to do and would succeed.
              for (int attempt = 1; attempt <= 2; ++attempt) {
                auto r = state.disable();
                if (r || r.error().number != EIO) {
                  return "disable " + std::to_string(attempt) + ": want EIO, got " + describe(r);
                }
                if (!state.isRaw()) return "saved attributes dropped by a failed disable";
              }
              return "";
            }),
            "");
}

}  // namespace
}  // namespace celldelta
