// Guards end exactly once, whichever of leaving, finalizing and the restore
// at exit comes first, and the way back goes on or stops as each path must
// when raw mode cannot be left. Each case runs in a child that has left the
// test runner's session, with a pseudo-terminal on standard input (where raw
// mode looks first) and the guard's output going into a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <initializer_list>
#include <string>
#include <string_view>

#include "../terminal/terminal_test_support.hpp"
#include "terminal/guard_sequences.hpp"
#include "terminal/terminal_guard.hpp"

namespace celldelta {
namespace {

using terminal_test::runInChild;
namespace seq = sequences;

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

// The modes of the boolean constructor, without and with the mouse.
constexpr GuardModes kPlainModes = GuardModes::fromMouseFlag(false);
constexpr GuardModes kMouseModes = GuardModes::fromMouseFlag(true);

const std::string kEntry = concat({seq::kAlternateScreenOn, seq::kCursorHidden});
const std::string kMouseEntry = concat({kEntry, seq::kMouseOn, seq::kBracketedPasteOn});
const std::string kMouseExit = concat({seq::kBracketedPasteOff, seq::kMouseOff});
const std::string kScreenExit = concat({seq::kAlternateScreenOff, seq::kCursorShown});

std::string visible(std::string text) {
  for (std::size_t at = 0; (at = text.find('\x1b', at)) != std::string::npos;) {
    text.replace(at, 1, "\\e");
  }
  return text;
}

struct PipeEnds {
  UniqueFd read;
  UniqueFd write;
};

// A pipe whose read end never blocks; invalid descriptors when none is made.
PipeEnds makePipe() {
  int ends[2] = {-1, -1};
  (void)::pipe2(ends, O_CLOEXEC | O_NONBLOCK);
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// What one child works with: its own raw-mode state, stream and guard list.
class Rig {
 public:
  TerminalPorts ports() { return {raw, stream}; }

  // What reached the pipe since the last call.
  std::string written() {
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe_.read.get(), chunk, sizeof chunk)) > 0;) {
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
  }

  // Empty when the pipe got exactly want since the last look.
  std::string expectWritten(const char* when, const std::string& want) {
    const std::string got = written();
    if (got == want) return "";
    return std::string(when) + ": want \"" + visible(want) + "\", got \"" + visible(got) + "\"";
  }

 private:
  PipeEnds pipe_ = makePipe();  // declared first: the stream writes into it

 public:
  RawModeState raw;
  OutputStream stream{pipe_.write.get()};
  ActiveGuards guards;
};

// In the child: no controlling terminal, the pseudo-terminal as standard input.
bool takeTerminal(int slave) {
  return terminal_test::detachFromTerminal() && ::dup2(slave, 0) == 0;
}

// From here on raw mode finds no terminal: standard input is not one, and
// there is no controlling terminal to open.
bool loseTerminal() { return terminal_test::redirect("/dev/null", O_RDONLY, 0); }

class GuardRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pty = terminal_test::openPty();
    ASSERT_TRUE(pty) << "openpty failed";
    pty_ = std::move(*pty);
  }
  int slave() const { return pty_.slave.get(); }

  terminal_test::Pty pty_;
};

TEST_F(GuardRestoreTest, EachGuardIsRestoredOnceByWhicheverComesFirst) {
  EXPECT_EQ(
      runInChild([&]() -> std::string {
        if (!takeTerminal(slave())) return "no terminal for the child";
        Rig rig;
        GuardRecord plain;
        GuardRecord mouse;
        if (!startGuard(plain, kPlainModes, rig.guards, rig.ports()) ||
            !startGuard(mouse, kMouseModes, rig.guards, rig.ports())) {
          return "a guard did not start";
        }
        if (auto e = rig.expectWritten("started", kEntry + kMouseEntry); !e.empty()) return e;
        if (!rig.raw.isRaw()) return "not raw while guards are active";
        if (!leaveGuard(plain, rig.guards, rig.ports())) return "leave failed";
        if (auto e = rig.expectWritten("left", kScreenExit); !e.empty()) return e;
        // As at process exit: the guard still listed is restored.
        restoreRemaining(rig.guards, rig.ports());
        if (auto e = rig.expectWritten("at exit", kMouseExit + kScreenExit); !e.empty()) return e;
        // Nothing is restored a second time, whoever asks.
        restoreRemaining(rig.guards, rig.ports());
        if (!leaveGuard(mouse, rig.guards, rig.ports())) return "late leave failed";
        restoreTerminal(mouse, rig.guards, rig.ports());
        restoreTerminal(plain, rig.guards, rig.ports());
        if (auto e = rig.expectWritten("afterwards", ""); !e.empty()) return e;
        return plain.active || mouse.active ? "a guard is still active" : "";
      }),
      "");
}

TEST_F(GuardRestoreTest, LeaveThatCannotLeaveRawModeKeepsTheScreenAndHappensOnce) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!takeTerminal(slave())) return "no terminal for the child";
              Rig rig;
              GuardRecord guard;
              if (!startGuard(guard, kMouseModes, rig.guards, rig.ports())) return "the guard did not start";
              (void)rig.written();
              if (!loseTerminal()) return "cannot take the terminal away";
              auto left = leaveGuard(guard, rig.guards, rig.ports());
              if (left) return "leave succeeded without a terminal";
              if (left.error().displayText() != "No such device or address (os error 6)") {
                return "leave failed with " + left.error().displayText();
              }
              // The mouse went off; the alternate screen and hidden cursor stay.
              if (auto e = rig.expectWritten("failed leave", kMouseExit); !e.empty()) return e;
              if (guard.active) return "active after a failed leave";
              if (!leaveGuard(guard, rig.guards, rig.ports())) return "second leave failed";
              restoreRemaining(rig.guards, rig.ports());
              return rig.expectWritten("second leave and exit", "");
            }),
            "");
}

// Without raw mode to leave, leave() stops before the screen and the quiet
// restore goes on to it; both first turn off every mode the guard entered.
TEST_F(GuardRestoreTest, EveryEnteredModeIsLeftWhenRawModeCannotBeLeft) {
  const GuardModes modes{.mouse = MouseTracking::drag,
                         .altScreen = true,
                         .bracketedPaste = true,
                         .focusEvents = true,
                         .kittyKeyboard = 9};
  const std::string entry =
      "\x1b[?1049h\x1b[?25l\x1b[>9u\x1b[?1000h\x1b[?1002h\x1b[?1015h\x1b[?1006h\x1b[?1004h"
      "\x1b[?2004h";
  const std::string reportingOff =
      "\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1015l\x1b[?1002l\x1b[?1000l\x1b[<u";
  for (const bool quietly : {false, true}) {
    EXPECT_EQ(runInChild([&]() -> std::string {
                if (!takeTerminal(slave())) return "no terminal for the child";
                Rig rig;
                GuardRecord guard;
                if (!startGuard(guard, modes, rig.guards, rig.ports())) {
                  return "the guard did not start";
                }
                if (auto e = rig.expectWritten("started", entry); !e.empty()) return e;
                if (!loseTerminal()) return "cannot take the terminal away";
                if (quietly) {
                  restoreTerminal(guard, rig.guards, rig.ports());
                  return rig.expectWritten("restored", reportingOff + kScreenExit);
                }
                if (leaveGuard(guard, rig.guards, rig.ports())) {
                  return "leave succeeded without a terminal";
                }
                return rig.expectWritten("failed leave", reportingOff);
              }),
              "")
        << (quietly ? "quiet restore" : "leave()");
  }
}

TEST_F(GuardRestoreTest, RestoreGivesTheScreenBackEvenWhenRawModeCannotBeLeft) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!takeTerminal(slave())) return "no terminal for the child";
              Rig rig;
              GuardRecord guard;
              if (!startGuard(guard, kPlainModes, rig.guards, rig.ports())) return "the guard did not start";
              (void)rig.written();
              if (!loseTerminal()) return "cannot take the terminal away";
              restoreTerminal(guard, rig.guards, rig.ports());
              if (auto e = rig.expectWritten("restored", kScreenExit); !e.empty()) return e;
              return rig.raw.isRaw() ? "" : "raw mode was left without a terminal";
            }),
            "");
}

TEST_F(GuardRestoreTest, GuardThatCannotStartWritesNothingAndIsNotListed) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!terminal_test::detachFromTerminal() || !loseTerminal()) return "setup failed";
              Rig rig;
              GuardRecord guard;
              auto started = startGuard(guard, kMouseModes, rig.guards, rig.ports());
              if (started) return "started without a terminal";
              if (started.error().number != 6) return "failed with " + started.error().displayText();
              if (guard.active) return "a guard that did not start is active";
              restoreRemaining(rig.guards, rig.ports());
              return rig.expectWritten("failed start and exit", "");
            }),
            "");
}

// Standard output a pipe nobody reads any more: every write fails (EPIPE).
TEST_F(GuardRestoreTest, GuardWhoseSequencesCannotBeWrittenLeavesRawModeAsItFoundIt) {
  EXPECT_EQ(runInChild([&]() -> std::string {
              if (!takeTerminal(slave())) return "no terminal for the child";
              ::signal(SIGPIPE, SIG_IGN);
              termios before{};
              if (::tcgetattr(0, &before) != 0) return "tcgetattr failed";
              PipeEnds pipe = makePipe();
              RawModeState raw;
              OutputStream stream(pipe.write.get());
              ActiveGuards guards;
              const TerminalPorts ports{raw, stream};
              GuardRecord first;
              if (!startGuard(first, kPlainModes, guards, ports)) return "the first guard did not start";
              pipe.read.reset();
              // Raw mode belongs to the guard that is still active.
              GuardRecord second;
              auto failed = startGuard(second, kMouseModes, guards, ports);
              if (failed || failed.error().number != EPIPE) return "the second guard started";
              if (second.active || !raw.isRaw()) return "the second failure changed raw mode";
              (void)leaveGuard(first, guards, ports);
              // Alone, the failed guard gives back the raw mode it set.
              GuardRecord alone;
              failed = startGuard(alone, kPlainModes, guards, ports);
              if (failed || failed.error().number != EPIPE) return "a guard started into a closed pipe";
              if (alone.active || raw.isRaw()) return "raw mode stayed after the failed start";
              termios after{};
              if (::tcgetattr(0, &after) != 0) return "tcgetattr failed";
              if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag ||
                  after.c_oflag != before.c_oflag || after.c_cflag != before.c_cflag) {
                return "the terminal attributes changed";
              }
              return "";
            }),
            "");
}

}  // namespace
}  // namespace celldelta
