// A reader slower than the writer: a full pipe, a non-blocking full pipe and
// a write interrupted by a signal must all deliver every byte once, in order.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "descriptors.hpp"
#include "output/output_stream.hpp"

namespace celldelta {
namespace {

using namespace std::chrono_literals;
using testing::patternBytes;

// A pipe of one page, so that a few kilobytes already fill it.
testing::Pipe smallPipe() {
  testing::Pipe pipe = testing::makePipe();
  ::fcntl(pipe.write.get(), F_SETPIPE_SZ, 4096);
  return pipe;
}

std::string readSlowly(int fd) {
  std::string out;
  char chunk[700];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return out;
    out.append(chunk, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(50us);
  }
}

// Writes pieces of varied sizes (so both the buffered and the straight paths
// meet the full pipe), then flushes; returns what was written.
std::string writePieces(OutputStream& stream, const std::string& data) {
  std::size_t at = 0;
  for (std::size_t step = 1; at < data.size(); step = step * 7 % 3001 + 1) {
    const std::string_view piece = std::string_view(data).substr(at, step);
    EXPECT_TRUE(stream.writeAll(piece).has_value());
    at += piece.size();
  }
  EXPECT_TRUE(stream.flush().has_value());
  return data;
}

TEST(OutputStreamBlocking, FullPipeReceivesTheRestInOrder) {
  testing::Pipe pipe = smallPipe();
  std::string received;
  std::thread reader([&] { received = readSlowly(pipe.read.get()); });
  OutputStream stream(pipe.write.get());
  std::string sent = writePieces(stream, patternBytes(200'000, 3));
  const std::string frame = patternBytes(300'000, 4);
  writeStdout(stream, frame);
  sent += frame;
  pipe.write.reset();
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

TEST(OutputStreamBlocking, NonBlockingFullPipeIsWaitedOnNotTruncated) {
  testing::Pipe pipe = smallPipe();
  const std::string filler = testing::fillPipe(pipe.write.get());
  testing::setNonBlocking(pipe.write.get(), true);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(50ms);  // the writer meets a full pipe first
    received = readSlowly(pipe.read.get());
  });
  OutputStream stream(pipe.write.get());
  ASSERT_TRUE(stream.writeAll("pending").has_value());
  const std::string frame = patternBytes(1 << 20, 5);
  writeStdout(stream, frame);  // the flush of "pending", then the frame
  const std::string pieces = writePieces(stream, patternBytes(100'000, 6));
  pipe.write.reset();
  reader.join();
  const std::string sent = filler + "pending" + frame + pieces;
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

std::atomic<int> signalsCaught{0};
void countSignal(int) { signalsCaught.fetch_add(1); }

// Installs a handler without SA_RESTART, so a blocked write(2) returns EINTR.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &previous_);
  }
  ~InterruptingSignal() { ::sigaction(SIGUSR1, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

// True once the thread sleeps in the kernel (here: inside a blocked write);
// false if it finished instead.
bool waitUntilBlocked(pid_t tid, const std::atomic<bool>& finished) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  while (!finished) {
    std::ifstream stat(path);
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

std::string readExactly(int fd, std::size_t size) {
  std::string out(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

TEST(OutputStreamBlocking, InterruptedWritesLoseAndRepeatNothing) {
  const InterruptingSignal signal;
  testing::Pipe pipe = smallPipe();
  const std::string filler = testing::fillPipe(pipe.write.get());
  OutputStream stream(pipe.write.get());
  ASSERT_TRUE(stream.writeAll("pending").has_value());
  const std::string frame = patternBytes(64 * 1024, 7);

  std::atomic<pid_t> writerTid{0};
  std::atomic<bool> writerFinished{false};
  std::thread writer([&] {
    writerTid = ::gettid();
    writeStdout(stream, frame);  // blocks first in the flush of "pending"
    writerFinished = true;
    pipe.write.reset();
  });
  while (writerTid == 0) std::this_thread::yield();

  // Each round interrupts the blocked writer, then makes a little room; the
  // pipe stays too small for the frame, so the writer blocks again.
  std::string received;
  int rounds = 0;
  for (; rounds < 5 && waitUntilBlocked(writerTid, writerFinished); ++rounds) {
    const int before = signalsCaught.load();
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    while (signalsCaught.load() == before && !writerFinished) std::this_thread::yield();
    received += readExactly(pipe.read.get(), 4096);
  }
  received += testing::readToEnd(pipe.read.get());
  writer.join();
  EXPECT_EQ(rounds, 5);
  const std::string sent = filler + "pending" + frame;
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace celldelta
