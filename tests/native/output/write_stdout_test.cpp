// writeStdout: whole frames behind pending bytes, never interleaved between
// threads, and the process-wide stream on descriptor 1 (in forked children).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "descriptors.hpp"
#include "output/output_stream.hpp"

namespace celldelta {
namespace {

using testing::makePipe;
using testing::runInChild;
using testing::takePackets;
using Packets = std::vector<std::string>;

TEST(WriteStdout, PendingBytesGoOutFirst) {
  struct Case {
    std::string pending, frame;
    Packets calls;
  };
  const std::string big(2000, 'f');
  const std::vector<Case> cases = {
      {"abc", "def", {"abcdef"}},           // one call together
      {"abc", "de\nf", {"abcde\n", "f"}},
      {"abc", big, {"abc", big}},           // pending first, then straight
      {"", std::string(1023, 'f'), {std::string(1023, 'f')}},
      {"", std::string(1024, 'f'), {std::string(1024, 'f')}},
  };
  for (const Case& c : cases) {
    // Told that there is no newline, the stream must cut its calls exactly
    // where the search would have.
    const bool newlineFree = c.frame.find('\n') == std::string::npos;
    for (const Newlines newlines : {Newlines::possible, Newlines::none}) {
      if (newlines == Newlines::none && !newlineFree) continue;
      SCOPED_TRACE(c.frame.substr(0, 8) + (newlines == Newlines::none ? " (no newlines)" : ""));
      testing::Pipe pipe = makePipe(O_DIRECT);
      OutputStream stream(pipe.write.get());
      ASSERT_TRUE(stream.writeAll(c.pending).has_value());
      ASSERT_EQ(takePackets(pipe.read.get()), Packets{});
      writeStdout(stream, c.frame, newlines);
      EXPECT_EQ(takePackets(pipe.read.get()), c.calls);
    }
  }
}

// A line kept back by a failed flush leaves before a newline-free frame joins
// the buffer, in both modes.
TEST(WriteStdout, KeptLineLeavesBeforeTheFrame) {
  for (const Newlines newlines : {Newlines::possible, Newlines::none}) {
    SCOPED_TRACE(newlines == Newlines::none ? "no newlines" : "newlines possible");
    testing::UniqueFd device(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(device.get(), 0);
    OutputStream stream(device.get());
    ASSERT_TRUE(stream.writeAll("ab").has_value());
    ASSERT_FALSE(stream.writeAll("c\n").has_value());  // kept in the buffer
    testing::Pipe pipe = makePipe(O_DIRECT);
    ::dup2(pipe.write.get(), device.get());
    writeStdout(stream, "frame", newlines);
    EXPECT_EQ(takePackets(pipe.read.get()), (Packets{"abc\n", "frame"}));
  }
}

// Frame k of thread t is "{" + its letter (with line breaks) + "}"; any bytes
// of another writer inside a frame break that shape.
std::string frameOf(char letter, std::size_t length) {
  std::string body(length, letter);
  for (std::size_t i = 37; i < length; i += 101) body[i] = '\n';
  return "{" + body + "}";
}

std::size_t lengthOf(int thread, int k) { return static_cast<std::size_t>((thread * 977 + k * 331) % 1500 + 1); }

// The frames in the order they arrived, as (letter, length).
std::map<char, std::vector<std::size_t>> parseFrames(const std::string& received) {
  std::map<char, std::vector<std::size_t>> seen;
  for (std::size_t at = 0; at < received.size();) {
    const std::size_t end = received.find('}', at);
    if (received[at] != '{' || end == std::string::npos || end == at + 1) return {};
    const std::string body = received.substr(at + 1, end - at - 1);
    if ("{" + body + "}" != frameOf(body[0], body.size())) return {};
    seen[body[0]].push_back(body.size());
    at = end + 1;
  }
  return seen;
}

TEST(WriteStdout, FramesFromManyThreadsStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kFrames = 400;
  testing::Pipe pipe = makePipe(O_DIRECT);
  Packets calls;
  std::thread reader([&] { calls = testing::readPacketsToEnd(pipe.read.get()); });
  OutputStream stream(pipe.write.get());
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&stream, t] {
      for (int k = 0; k < kFrames; ++k) writeStdout(stream, frameOf(static_cast<char>('a' + t), lengthOf(t, k)));
    });
  }
  for (std::thread& w : writers) w.join();
  pipe.write.reset();
  reader.join();

  // Holding the lock from write to flush means no write(2) call carries the
  // end of one frame together with bytes of the next.
  std::string received;
  for (const std::string& call : calls) {
    EXPECT_GE(call.find('}'), call.size() - 1) << "a call spans two frames";
    received += call;
  }
  auto seen = parseFrames(received);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads)) << "frames were split or mixed";
  for (int t = 0; t < kThreads; ++t) {
    std::vector<std::size_t> expected;
    for (int k = 0; k < kFrames; ++k) expected.push_back(lengthOf(t, k));
    EXPECT_EQ(seen[static_cast<char>('a' + t)], expected);
  }
}

TEST(StandardOutput, WritesToDescriptorOne) {
  EXPECT_EQ(runInChild([]() -> std::string {
              testing::Pipe pipe = makePipe(O_DIRECT);
              if (::dup2(pipe.write.get(), 1) != 1) return "dup2 failed";
              OutputStream& stream = standardOutput();
              if (&stream != &standardOutput()) return "a second instance appeared";
              if (!stream.writeAll("pending")) return "writeAll failed";
              if (!takePackets(pipe.read.get()).empty()) return "pending bytes were not buffered";
              writeStdout("frame\n!");
              if (takePackets(pipe.read.get()) != Packets{"pendingframe\n", "!"}) return "wrong calls on descriptor 1";
              return "";
            }),
            "");
}

TEST(StandardOutput, ClosedDescriptorOneIsSilent) {
  EXPECT_EQ(runInChild([]() -> std::string {
              ::close(1);
              writeStdout("line\n" + std::string(2000, 'x'));
              writeStdout("short");
              testing::Pipe pipe = makePipe(O_DIRECT);
              if (::dup2(pipe.write.get(), 1) != 1) return "dup2 failed";
              if (!standardOutput().flush()) return "flush failed";
              if (!takePackets(pipe.read.get()).empty()) return "bytes were kept while descriptor 1 was closed";
              return "";
            }),
            "");
}

}  // namespace
}  // namespace celldelta
