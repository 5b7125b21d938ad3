// How writeAll and flush split bytes into write(2) calls, and what they do
// when the descriptor refuses them. Packet pipes show every call separately.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "descriptors.hpp"
#include "output/output_stream.hpp"

namespace celldelta {
namespace {

using testing::makePipe;
using testing::runInChild;
using testing::takePackets;
using testing::UniqueFd;
using Packets = std::vector<std::string>;

std::string run(std::size_t n, char c) { return std::string(n, c); }

struct SplitCase {
  const char* name;
  std::string pending;  // left in the buffer by an earlier writeAll
  std::string data;
  Packets afterWrite;   // the calls writeAll(data) made
  Packets afterFlush;   // the calls the following flush made
};

TEST(OutputStreamSplit, WriteCallsFollowNewlineAndRoomRules) {
  const std::string x1000 = run(1000, 'x');
  const std::vector<SplitCase> cases = {
      {"text without newline waits", "", "abc", {}, {"abc"}},
      {"text joins pending bytes", "xy", "abc", {}, {"xyabc"}},
      {"head goes straight when nothing is pending", "", "ab\ncd", {"ab\n"}, {"cd"}},
      {"head joins pending, split at last newline", "xy", "a\nb\nc", {"xya\nb\n"}, {"c"}},
      {"line end leaves nothing to flush", "", "ab\n", {"ab\n"}, {}},
      {"text exactly filling the room stays", x1000, run(24, 'y'), {}, {x1000 + run(24, 'y')}},
      {"text one under the room stays", x1000, run(23, 'y'), {}, {x1000 + run(23, 'y')}},
      {"text one over the room flushes first", x1000, run(25, 'y'), {x1000}, {run(25, 'y')}},
      {"head exactly filling the room", x1000, run(23, 'y') + "\n", {x1000 + run(23, 'y') + "\n"}, {}},
      {"1023 bytes are buffered", "", run(1023, 'y'), {}, {run(1023, 'y')}},
      {"1024 bytes go straight in one call", "", run(1024, 'y'), {run(1024, 'y')}, {}},
      {"1024 bytes go straight after pending", "xy", run(1024, 'y'), {"xy", run(1024, 'y')}, {}},
      {"long head goes straight after pending", "xy", run(2000, 'y') + "\nq",
       {"xy", run(2000, 'y') + "\n"}, {"q"}},
      {"long tail goes straight after head", "xy", "a\n" + run(1500, 'y'),
       {"xya\n", run(1500, 'y')}, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Pipe pipe = makePipe(O_DIRECT);
    OutputStream stream(pipe.write.get());
    ASSERT_TRUE(stream.writeAll(c.pending).has_value());
    ASSERT_EQ(takePackets(pipe.read.get()), Packets{});
    ASSERT_TRUE(stream.writeAll(c.data).has_value());
    EXPECT_EQ(takePackets(pipe.read.get()), c.afterWrite);
    ASSERT_TRUE(stream.flush().has_value());
    EXPECT_EQ(takePackets(pipe.read.get()), c.afterFlush);
  }
}

// The stream keeps its descriptor number; dup2 swaps what stands behind it,
// so one stream can meet a failing device and then a working pipe.
void replaceWithPipe(int fd, testing::Pipe& pipe) { ::dup2(pipe.write.get(), fd); }

TEST(OutputStreamFailure, FailedFlushKeepsLineForNextWrite) {
  UniqueFd device(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(device.get(), 0);
  OutputStream stream(device.get());
  ASSERT_TRUE(stream.writeAll("ab").has_value());
  const auto failed = stream.writeAll("c\n");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().number, ENOSPC);
  EXPECT_TRUE(failed.error().displayText().ends_with(" (os error 28)"));

  testing::Pipe pipe = makePipe(O_DIRECT);
  replaceWithPipe(device.get(), pipe);
  // The kept line ends with a newline, so it leaves before new text joins.
  ASSERT_TRUE(stream.writeAll("d").has_value());
  EXPECT_EQ(takePackets(pipe.read.get()), (Packets{"abc\n"}));
  ASSERT_TRUE(stream.flush().has_value());
  EXPECT_EQ(takePackets(pipe.read.get()), (Packets{"d"}));
}

TEST(OutputStreamFailure, FailedStraightWriteKeepsNothing) {
  UniqueFd device(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(device.get(), 0);
  OutputStream stream(device.get());
  const auto failed = stream.writeAll("line\n");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().number, ENOSPC);

  testing::Pipe pipe = makePipe(O_DIRECT);
  replaceWithPipe(device.get(), pipe);
  ASSERT_TRUE(stream.flush().has_value());
  EXPECT_EQ(takePackets(pipe.read.get()), Packets{});
}

// A file size limit makes write(2) take part of the bytes and then fail, the
// only way a real descriptor stops in the middle; it lives in a child process.
std::string partialWriteThenFailure(std::size_t size, std::size_t expectedKept) {
  const rlimit limit{100, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
  ::signal(SIGXFSZ, SIG_IGN);
  char name[] = "/tmp/output-limit-XXXXXX";
  UniqueFd file(::mkstemp(name));
  if (file.get() < 0) return "no temporary file";
  ::unlink(name);
  UniqueFd fileView(::dup(file.get()));

  const std::string data = run(size / 2, 'a') + run(size - size / 2, 'b');
  OutputStream stream(file.get());
  auto result = stream.writeAll(data);
  if (result) result = stream.flush();
  if (result) return "write beyond the size limit succeeded";
  if (result.error().number != EFBIG) return "wrong error: " + result.error().displayText();

  char front[100];
  if (::pread(fileView.get(), front, sizeof front, 0) != 100 ||
      std::string(front, 100) != data.substr(0, 100)) {
    return "the file does not hold the first 100 bytes";
  }
  testing::Pipe pipe = makePipe(O_DIRECT);
  replaceWithPipe(file.get(), pipe);
  if (!stream.flush()) return "second flush failed";
  const Packets expected = expectedKept == 0 ? Packets{} : Packets{data.substr(100)};
  if (takePackets(pipe.read.get()) != expected) return "wrong bytes kept after the failure";
  return "";
}

TEST(OutputStreamFailure, PartlyWrittenBufferKeepsOnlyItsRest) {
  EXPECT_EQ(runInChild([] { return partialWriteThenFailure(300, 200); }), "");
}

TEST(OutputStreamFailure, PartlyWrittenStraightWriteDropsItsRest) {
  EXPECT_EQ(runInChild([] { return partialWriteThenFailure(2000, 0); }), "");
}

TEST(OutputStreamClosed, ClosedDescriptorDiscardsEverythingWithoutFailure) {
  int closedFd = -1;
  {
    testing::Pipe probe = makePipe();
    closedFd = probe.write.get();
  }
  OutputStream stream(closedFd);
  EXPECT_TRUE(stream.writeAll("ab").has_value());
  EXPECT_TRUE(stream.writeAll("c\nde").has_value());     // buffered head flushed
  EXPECT_TRUE(stream.writeAll(run(1500, 'y')).has_value());  // pending flushed, then straight
  EXPECT_TRUE(stream.writeAll("\n").has_value());        // straight with nothing pending
  EXPECT_TRUE(stream.writeAll("tail").has_value());
  EXPECT_TRUE(stream.flush().has_value());
  writeStdout(stream, "frame\nend");

  // Nothing was kept back for later: a descriptor opened on the number now
  // receives nothing from a flush.
  testing::Pipe pipe = makePipe(O_DIRECT);
  UniqueFd reopened(::dup2(pipe.write.get(), closedFd));
  ASSERT_EQ(reopened.get(), closedFd);
  ASSERT_TRUE(stream.flush().has_value());
  EXPECT_EQ(takePackets(pipe.read.get()), Packets{});
}

}  // namespace
}  // namespace celldelta
