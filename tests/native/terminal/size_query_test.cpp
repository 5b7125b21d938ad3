// The size query in children that arrange their terminals: the kernel's
// answer when there is a terminal to ask, the tput fallback when there is not.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include "fake_tput.hpp"
#include "terminal/size_query.hpp"
#include "terminal_test_support.hpp"

namespace celldelta {

// Checks where queryTerminalSize gets its answer by giving forked children different mixes of
// controlling terminal, standard output and tput. Each child body arranges its terminal first,
// then makes the query, and returns an empty string on success or text naming the first failure,
// which the parent compares with "". Where a FakeTput is used, the parent reads its calls once the
// child has ended, so a right size from the wrong source still fails.
void PrintTo(const TerminalSize& size, std::ostream* os) { *os << size.cols << 'x' << size.rows; }

namespace {

using terminal_test::FakeTput;
using terminal_test::runInChild;

// Renders a failure as its display text, which the test of a slow tput compares word for word.
std::string describe(const std::expected<TerminalSize, OsError>& result) {
  if (!result) return result.error().displayText();
  return std::to_string(result->cols) + "x" + std::to_string(result->rows);
}

// An empty string means a match, as runInChild expects. Had the query wrongly asked unwantedTput,
// the report would read "want 100x30, got 80x24".
std::string expectSize(const std::expected<TerminalSize, OsError>& result, TerminalSize want) {
  if (result && *result == want) return "";
  return "want " + std::to_string(want.cols) + "x" + std::to_string(want.rows) + ", got " +
         describe(result);
}

// A tput that would give a different answer, to show it was not asked.
FakeTput unwantedTput() { return FakeTput("printf '80\\n'", "printf '24\\n'"); }

// Callers pass the master, but the pair shares one window size, so a query on the slave sees it.
// The pixel fields differ from every size under test, so mixing them up with columns and rows
// would show.
bool setWindowSize(int fd, TerminalSize size) {
  winsize ws{};
  ws.ws_col = size.cols;
  ws.ws_row = size.rows;
  ws.ws_xpixel = 640;
  ws.ws_ypixel = 480;
  return ::ioctl(fd, TIOCSWINSZ, &ws) == 0;
}

class KernelSizeTest : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(KernelSizeTest, ControllingTerminalSizeIsReturnedAsReported) {
  auto pty = terminal_test::openPty();
  ASSERT_TRUE(pty);
  const FakeTput tput = unwantedTput();
  const TerminalSize want = GetParam();
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              // Only a session leader without a controlling terminal may take one, so this has to
              // follow the setsid above. From here on /dev/tty opens this pty.
              if (::ioctl(pty->slave.get(), TIOCSCTTY, 0) != 0) return "TIOCSCTTY failed";
              // Standard output cannot answer, so the answer came from /dev/tty.
              const auto out = tput.dir().path() / "stdout";
              if (!terminal_test::redirect(out.c_str(), O_WRONLY | O_CREAT, 1)) return "redirect";
              if (!setWindowSize(pty->master.get(), want)) return "TIOCSWINSZ failed";
              if (!tput.install()) return "setenv failed";
              // Measured after all the setup, so only the query can move it: if 5 is free before
              // and one descriptor leaks there, 6 comes back after.
              const int freeBefore = terminal_test::nextFreeDescriptor();
              const auto result = queryTerminalSize();
              if (terminal_test::nextFreeDescriptor() != freeBefore) return "descriptor leaked";
              return expectSize(result, want);
            }),
            "");
  EXPECT_EQ(tput.calls(), std::nullopt) << "tput ran";
}

// 0x0 must come back as it is, without falling back to tput, and 65535 is the most a 16-bit window
// size field holds.
INSTANTIATE_TEST_SUITE_P(Sizes, KernelSizeTest,
                         ::testing::Values(TerminalSize{132, 43}, TerminalSize{0, 0},
                                           TerminalSize{65535, 1}),
                         [](const auto& instance) {
                           // Test names allow only letters, digits and underscores, hence 132x43,
                           // and must be unique within the suite.
                           return std::to_string(instance.param.cols) + "x" +
                                  std::to_string(instance.param.rows);
                         });

TEST(SizeQuery, WithoutControllingTerminalStandardOutputsTerminalIsAsked) {
  auto pty = terminal_test::openPty();
  ASSERT_TRUE(pty);
  const FakeTput tput = unwantedTput();
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              // Putting the slave on descriptor 1 does not make it the controlling terminal, so
              // /dev/tty still cannot be opened. The report is unaffected because it travels
              // through runInChild's own pipe.
              if (::dup2(pty->slave.get(), 1) != 1) return "dup2 failed";
              if (!setWindowSize(pty->master.get(), {100, 30})) return "TIOCSWINSZ failed";
              if (!tput.install()) return "setenv failed";
              return expectSize(queryTerminalSize(), {100, 30});
            }),
            "");
  EXPECT_EQ(tput.calls(), std::nullopt) << "tput ran";
}

// cols and lines are shell snippets, one for each question put to tput. name ends up in the test's
// name, so it must be unique and alphanumeric.
struct TputCase {
  const char* name;
  const char* cols;
  const char* lines;
  std::optional<TerminalSize> want;  // nothing: the query fails
};

void PrintTo(const TputCase& param, std::ostream* os) { *os << param.name; }

class TputFallbackTest : public ::testing::TestWithParam<TputCase> {};

// No controlling terminal and standard output on a file: only tput can tell.
TEST_P(TputFallbackTest, BothRunsDecide) {
  const TputCase& param = GetParam();
  const FakeTput tput(param.cols, param.lines);
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              const auto out = tput.dir().path() / "stdout";
              if (!terminal_test::redirect(out.c_str(), O_WRONLY | O_CREAT, 1)) return "redirect";
              if (!tput.install()) return "setenv failed";
              const auto result = queryTerminalSize();
              if (param.want) return expectSize(result, *param.want);
              // Here a size of any kind is the failure, and the report shows which one came back.
              return result ? "want failure, got " + describe(result) : "";
            }),
            "");
  // Both run, each with exactly the one argument, even after a useless first.
  EXPECT_EQ(tput.calls(), "1 cols\n1 lines\n");
}

// Zeros from tput count as no answer, unlike the kernel's 0x0, and one missing half fails the
// whole query. The 99 on standard error would turn 80 into 9980 if the streams were mixed.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TputFallbackTest,
    ::testing::Values(
        TputCase{"Numbers", "printf '80\\n'", "printf '24\\n'", TerminalSize{80, 24}},
        TputCase{"StatusAndErrorsIgnored", "echo error 99 >&2; printf 80; exit 3",
                 "printf 24; exit 1", TerminalSize{80, 24}},
        TputCase{"LinesPrintsNothing", "printf '80\\n'", ":", std::nullopt},
        TputCase{"LinesPrintsZeros", "printf '80\\n'", "printf '000\\n'", std::nullopt},
        TputCase{"ColsPrintsNothing", ":", "printf '24\\n'", std::nullopt}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A misbehaving tput is not asked a second time.
TEST(SizeQuery, ATputCutShortEndsTheQueryWithItsReason) {
  // The sleep outlasts the 30-second alarm in runInChild, so a query without a shorter limit of
  // its own would end as an abnormal child. The second script would answer properly, which makes a
  // needless second run visible in the calls.
  const FakeTput tput("exec sleep 60", "printf '24\\n'");
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              const auto out = tput.dir().path() / "stdout";
              if (!terminal_test::redirect(out.c_str(), O_WRONLY | O_CREAT, 1)) return "redirect";
              if (!tput.install()) return "setenv failed";
              const std::string got = describe(queryTerminalSize());
              return got == kTputTooSlow.message ? "" : "got " + got;
            }),
            "");
  EXPECT_EQ(tput.calls(), "1 cols\n");
}

TEST(SizeQuery, FailsWhenThereIsNoTputToAsk) {
  const terminal_test::ScratchDir empty;
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              const auto out = empty.path() / "stdout";
              if (!terminal_test::redirect(out.c_str(), O_WRONLY | O_CREAT, 1)) return "redirect";
              // This directory becomes the whole PATH, so no installed tput can be found. The
              // change stays in the child, and the stdout file created there is neither named tput
              // nor executable.
              if (::setenv("PATH", empty.path().c_str(), 1) != 0) return "setenv failed";
              const auto result = queryTerminalSize();
              return result ? "want failure, got " + describe(result) : "";
            }),
            "");
}

}  // namespace
}  // namespace celldelta
