// Running tput and reading its answer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <linux/close_range.h>
#include <unistd.h>

#include "fake_tput.hpp"
#include "terminal/tput_value.hpp"
#include "terminal_test_support.hpp"

namespace celldelta {
namespace {

using terminal_test::FakeTput;
using terminal_test::runInChild;

struct DigitCase {
  const char* text;
  std::optional<std::uint16_t> want;
};

TEST(ParseTputDigits, CollectsDigitsAnywhereModulo65536) {
  const DigitCase cases[] = {
      {"80\n", 80},      {"1,234", 1234},        {"-5", 5},
      {" 1 2x3", 123},   {"70000", 4464},        {"65536", std::nullopt},
      {"", std::nullopt}, {"000", std::nullopt}, {"cols: 0\n", std::nullopt},
  };
  for (const DigitCase& c : cases) {
    EXPECT_EQ(parseTputDigits(c.text), c.want) << "text \"" << c.text << "\"";
  }
}

using TputResult = std::expected<std::optional<std::uint16_t>, TputFault>;

std::string describe(const TputResult& got) {
  if (!got) return got.error().message;
  return *got ? std::to_string(**got) : "nothing";
}

std::string expectValue(const TputResult& got, std::uint16_t want) {
  if (got && *got == want) return "";
  return "want " + std::to_string(want) + ", got " + describe(got);
}

TEST(TputValue, ChildGetsNullInputAndNoDescriptorsBeyondItsThreeStreams) {
  const FakeTput tput(
      "if read -r x; then echo \"$x\" > read; fi;"
      " readlink /proc/self/fd/0 > input; ls /proc/self/fd > descriptors; printf 7",
      ":");
  EXPECT_EQ(runInChild([&]() -> std::string {
              // Whatever the runner left open stays out of the way; what
              // reaches tput beyond 0-2 now can only come from tputValue.
              if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) return "close_range failed";
              int input[2];
              if (::pipe(input) != 0) return "pipe failed";
              static_cast<void>(::write(input[1], "inherited\n", 10));
              ::close(input[1]);
              if (::dup2(input[0], 0) != 0) return "dup2 failed";
              ::close(input[0]);
              if (!tput.install()) return "setenv failed";
              return expectValue(tputValue("cols"), 7);
            }),
            "");
  EXPECT_EQ(tput.dir().read("read"), std::nullopt) << "tput read the caller's input";
  EXPECT_EQ(tput.dir().read("input"), "/dev/null\n");
  // ls itself holds 3, the directory it lists.
  EXPECT_EQ(tput.dir().read("descriptors"), "0\n1\n2\n3\n");
}

// A child filling its error pipe before writing its answer stalls a reader
// that finishes one pipe before starting the other (the alarm fails it).
// Standard error is only thrown away, so it has no limit but time.
TEST(TputValue, ReadsBothPipesTogether) {
  const FakeTput tput("head -c 1000000 /dev/zero >&2; printf ' %4000s42' ''", ":");
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!tput.install()) return "setenv failed";
              return expectValue(tputValue("cols"), 42);
            }),
            "");
}

struct MisbehavingTput {
  const char* script;
  const char* want;
};

// Without the limits, the floods give a number and the others wait as long
// as the script sleeps (or until the alarm of runInChild fails the test).
TEST(TputValue, OutputAndTimeAreBoundedAndTheChildIsKilled) {
  const MisbehavingTput cases[] = {
      {"head -c 10000000 /dev/zero | tr '\\0' 1", kTputTooMuchOutput.message},
      {"printf ' %4096s7' ''", kTputTooMuchOutput.message},
      {"printf 80; exec sleep 60", kTputTooSlow.message},
      {"printf 80; exec sleep 60 >&- 2>&-", kTputTooSlow.message},
      // The sleep keeps the pipes open after tput is gone.
      {"sleep 3 & printf 80", kTputTooSlow.message},
      {"while :; do echo noise >&2; done", kTputTooSlow.message},
  };
  for (const MisbehavingTput& c : cases) {
    const FakeTput tput(std::string("echo $$ > pid; ") + c.script, ":");
    EXPECT_EQ(runInChild([&]() -> std::string {
                if (!tput.install()) return "setenv failed";
                const std::string got = describe(tputValue("cols"));
                return got == c.want ? "" : "want \"" + std::string(c.want) + "\", got " + got;
              }),
              "")
        << c.script;
    // Reaped, so the number names no process (nothing can reuse it this soon).
    const auto pid = tput.dir().read("pid");
    ASSERT_TRUE(pid) << c.script;
    EXPECT_NE(::kill(std::stoi(*pid), 0), 0) << c.script << ": tput still runs";
  }
}

TEST(TputValue, NothingWhenTputCannotBeStarted) {
  const terminal_test::ScratchDir empty;
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (::setenv("PATH", empty.path().c_str(), 1) != 0) return "setenv failed";
              const auto got = tputValue("cols");
              return got && !*got ? "" : "want nothing, got " + describe(got);
            }),
            "");
}

}  // namespace
}  // namespace celldelta
