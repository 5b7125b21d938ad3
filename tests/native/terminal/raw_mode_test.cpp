// Raw mode through the process-wide state, on pseudo-terminals, each case in
// a child so that the test runner's own terminal is never touched.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/ioctl.h>

#include "terminal/raw_mode.hpp"
#include "pty_fixture.hpp"
#include "terminal_test_support.hpp"
#include "termios_oracle.hpp"

namespace celldelta {
namespace {

using terminal_test::differences;
using terminal_test::libcAttributes;
using terminal_test::libcRaw;
using terminal_test::runInChild;

// Drives enableRawMode and disableRawMode and compares the terminal with what libcRaw predicts, or
// with its attributes from before. Each child arranges its descriptors first, with the
// pseudo-terminal on descriptor 0, reachable only as the controlling terminal, or not at all. The
// saved attributes belong to the process, so a change made in one child does not reach the next
// case. The lambda returns the first failure as text, and an empty string is a pass.
std::string describe(const std::expected<void, OsError>& result) {
  return result ? "success" : result.error().displayText();
}

using RawModeTest = terminal_test::PtyTest;

TEST_F(RawModeTest, EnableChangesOnlyTheRawModeBits) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              // Has to be read before enable, since afterwards the terminal no longer holds the
              // original attributes.
              const termios before = libcAttributes(0);
              if (auto r = enableRawMode(); !r) return "enable: " + describe(r);
              if (!rawModeState().isRaw()) return "not raw after enable";
              return differences(libcRaw(before), libcAttributes(0));
            }),
            "");
}

TEST_F(RawModeTest, SecondEnableKeepsTheFirstSavedAttributesAndSecondDisableDoesNothing) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              const termios before = libcAttributes(0);
              if (auto r = enableRawMode(); !r) return "first enable: " + describe(r);
              // Were the raw attributes saved here over the first ones, disable would restore raw
              // mode and the comparison below would fail.
              if (auto r = enableRawMode(); !r) return "second enable: " + describe(r);
              if (auto r = disableRawMode(); !r) return "disable: " + describe(r);
              if (rawModeState().isRaw()) return "still raw after disable";
              if (auto d = differences(before, libcAttributes(0)); !d.empty()) {
                return "after disable: " + d;
              }
              // Not counted: nothing is left to restore, whatever happens meanwhile.
              termios changed = libcAttributes(0);
              // A disable that still wrote the saved attributes would undo this change and so be
              // noticed.
              changed.c_cc[VINTR] = 5;
              ::tcsetattr(0, TCSANOW, &changed);
              if (auto r = disableRawMode(); !r) return "second disable: " + describe(r);
              return differences(changed, libcAttributes(0));
            }),
            "");
}

TEST_F(RawModeTest, UsesTheControllingTerminalWhenStandardInputIsNotOne) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              // A controlling terminal can be taken only by a session leader that has none, so the
              // new session comes before TIOCSCTTY.
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              if (::ioctl(slave(), TIOCSCTTY, 0) != 0) return "TIOCSCTTY failed";
              if (!terminal_test::redirect("/dev/null", O_RDONLY, 0)) return "redirect failed";
              // Read through the slave, as descriptor 0 is now /dev/null.
              const termios before = libcAttributes(slave());
              // A descriptor left open by enable or disable would take this number and move the
              // next free one.
              const int freeBefore = terminal_test::nextFreeDescriptor();
              if (auto r = enableRawMode(); !r) return "enable: " + describe(r);
              if (auto d = differences(libcRaw(before), libcAttributes(slave())); !d.empty()) {
                return "after enable: " + d;
              }
              if (auto r = disableRawMode(); !r) return "disable: " + describe(r);
              if (terminal_test::nextFreeDescriptor() != freeBefore) return "descriptor leaked";
              return differences(before, libcAttributes(slave()));
            }),
            "");
}

TEST_F(RawModeTest, DisableWithoutATerminalFailsAndKeepsTheSavedAttributes) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              // The new session does not take the pseudo-terminal as its controlling terminal, so
              // standard input is the only way for enable to find it.
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              const termios before = libcAttributes(0);
              if (auto r = enableRawMode(); !r) return "enable: " + describe(r);
              // No terminal to restore: standard input is gone, and there is
              // no controlling terminal to open instead.
              if (!terminal_test::redirect("/dev/null", O_RDONLY, 0)) return "redirect failed";
              auto failed = disableRawMode();
              // ENXIO is what Linux gives for opening /dev/tty without a controlling terminal.
              if (failed || failed.error().number != ENXIO) {
                return "disable without terminal: want ENXIO, got " + describe(failed);
              }
              if (!rawModeState().isRaw()) return "saved attributes dropped by a failed disable";
              if (::dup2(slave(), 0) != 0) return "dup2 failed";
              // With the terminal back on descriptor 0, the attributes kept from the first enable
              // are restored.
              if (auto r = disableRawMode(); !r) return "second disable: " + describe(r);
              return differences(before, libcAttributes(slave()));
            }),
            "");
}

TEST(RawMode, WithoutAnyTerminalEnableFailsWithTheOpenErrorAndStaysNotRaw) {
  EXPECT_EQ(runInChild([]() -> std::string {
              if (!terminal_test::detachFromTerminal()) return "setsid failed";
              if (!terminal_test::redirect("/dev/null", O_RDONLY, 0)) return "redirect failed";
              // Not raw, so nothing is opened: it would fail here.
              if (auto r = disableRawMode(); !r) return "disable before enable: " + describe(r);
              auto r = enableRawMode();
              if (r || r.error().number != ENXIO) return "enable: want ENXIO, got " + describe(r);
              if (rawModeState().isRaw()) return "raw after a failed enable";
              // A failed enable has saved nothing, so this disable again succeeds without needing
              // a terminal.
              if (auto d = disableRawMode(); !d) return "disable after failure: " + describe(d);
              return "";
            }),
            "");
}

}  // namespace
}  // namespace celldelta
