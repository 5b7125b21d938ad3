// The number tput prints, as the size query reads it.
//
// The parser is checked against an oracle that reads the digits another way:
// since 10^16 is a multiple of 65536, only the last 16 digits of the text
// decide the value modulo 65536, and std::from_chars reads those at once.
// Some inputs also go the whole way: a fake tput first on PATH prints the
// text (repeated, to pass the pipe's capacity) on standard output and digits
// on standard error, and tputValue must give exactly what the parser gives
// for what was printed, ignoring standard error, or refuse output beyond its
// limit.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/tput_value.hpp"

namespace {

std::string scratch;  // the fake tput's directory

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "tput fault: %s\n", what);
  std::abort();
}

std::optional<std::uint16_t> oracle(std::string_view text) {
  std::string digits;
  for (const char byte : text) {
    if (byte >= '0' && byte <= '9') digits.push_back(byte);
  }
  if (digits.size() > 16) digits.erase(0, digits.size() - 16);
  std::uint64_t value = 0;
  if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const auto wrapped = static_cast<std::uint16_t>(value % 65536);
  if (wrapped == 0) return std::nullopt;
  return wrapped;
}

void writeFile(const std::string& name, const std::string& text) {
  std::ofstream(scratch + "/" + name, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char dir[] = "/tmp/celldelta-fuzz-tput-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  scratch = dir;
  std::atexit([] { std::filesystem::remove_all(scratch); });
  writeFile("tput",
            "#!/bin/sh\n"
            "[ \"$#\" = 1 ] && [ \"$1\" = cols ] || exit 3\n"
            "cat \"$(dirname \"$0\")/out\"\n"
            "cat \"$(dirname \"$0\")/err\" >&2\n");
  if (::chmod((scratch + "/tput").c_str(), 0700) != 0) std::abort();
  const char* path = std::getenv("PATH");
  const std::string value = scratch + ":" + (path ? path : "/usr/bin:/bin");
  if (::setenv("PATH", value.c_str(), 1) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto mode = in.ConsumeIntegral<std::uint8_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const auto parsed = celldelta::parseTputDigits(text);
  if (parsed != oracle(text)) fail("the parser disagrees with the oracle");
  if ((mode & 0x0F) != 0) return 0;

  // Up to 7.5 KB on standard output, on both sides of the output limit, and
  // up to 300 KB on standard error, several times what a pipe holds, so that
  // both must be drained together.
  std::string out;
  const std::size_t copies = 1 + (mode >> 4) * 512 / std::max<std::size_t>(text.size(), 1);
  for (std::size_t i = 0; i < copies; ++i) out += text;
  writeFile("out", out);
  writeFile("err", std::string((mode >> 4) * 20000, '7'));
  const auto got = celldelta::tputValue("cols");
  if (out.size() > celldelta::kTputOutputLimit) {
    if (got) fail("tputValue took more output than its limit");
    // A slow machine may reach the time limit first; either fault is right.
    const std::string_view why = got.error().message;
    if (why != celldelta::kTputTooMuchOutput.message && why != celldelta::kTputTooSlow.message) {
      fail("tputValue failed for another reason than its output");
    }
  } else if (!got || *got != celldelta::parseTputDigits(out)) {
    fail("tputValue differs from the parse of what tput printed");
  }
  return 0;
}
