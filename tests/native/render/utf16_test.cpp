// widenUtf8 against a plain conversion, in both of its versions: characters
// of every UTF-8 length at every position around the 8- and 32-byte steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/utf16.hpp"

namespace celldelta {
namespace {

// Spells each code point in UTF-8 and in UTF-16 with simple scalar code, then checks that widening
// the first gives the second. textOf builds both strings, and widenWith runs one version of the
// widening on a buffer of its own; the last test goes through widenUtf8 with a shared scratch
// string. The two encoders do not check for surrogates or values above 10FFFF, so the tests must
// pass valid code points.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+4E2D splits into 4, 0x38 and 0x2D and becomes E4 B8 AD.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Ten bits go into each half: U+1F600 leaves F600, so the pair is D83D DE00.
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

struct Text {
  std::string utf8;
  std::u16string utf16;
};

Text textOf(const std::vector<char32_t>& codePoints) {
  Text text;
  for (char32_t cp : codePoints) {
    appendUtf8(text.utf8, cp);
    appendUtf16(text.utf16, cp);
  }
  return text;
}

using Widen = std::size_t (*)(const char*, std::size_t, char16_t*) noexcept;

std::vector<std::pair<const char*, Widen>> versions() {
  std::vector<std::pair<const char*, Widen>> all{{"portable", widen::portable}};
  // Calling the AVX2 version on a processor without it would end the run with an illegal
  // instruction.
  if (widen::hasAvx2()) all.emplace_back("avx2", widen::avx2);
  return all;
}

std::u16string widenWith(Widen widen, const std::string& bytes) {
  // One unit per byte is always enough: one to three bytes give one unit, and four give two. The
  // returned count then cuts off the rest.
  std::u16string units(bytes.size(), u'\0');
  units.resize(widen(bytes.data(), bytes.size(), units.data()));
  return units;
}

TEST(WidenUtf8, EveryLengthAtEveryPosition) {
  // The last character of each UTF-8 length, the first beyond the previous
  // length, and the ends of the planes' ranges.
  const char32_t others[] = {0x80, 0xE9, 0x7FF, 0x800, 0x4E2D, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (const auto& [name, widen] : versions()) {
    SCOPED_TRACE(name);
    // Seventy characters span two 32-byte steps and a tail of six.
    for (std::size_t length = 0; length <= 70; ++length) {
      std::vector<char32_t> ascii;
      for (std::size_t k = 0; k < length; ++k) ascii.push_back(U'!' + k % 90);
      const Text plain = textOf(ascii);
      ASSERT_EQ(widenWith(widen, plain.utf8), plain.utf16) << "ASCII of length " << length;
      for (char32_t other : others) {
        for (std::size_t at = 0; at <= length; ++at) {
          std::vector<char32_t> mixed = ascii;
          // Inserted, not replaced, so at == length puts it behind the last ASCII character.
          mixed.insert(mixed.begin() + static_cast<std::ptrdiff_t>(at), other);
          const Text text = textOf(mixed);
          ASSERT_EQ(widenWith(widen, text.utf8), text.utf16)
              << "U+" << std::hex << static_cast<unsigned>(other) << " at " << std::dec << at << " of " << length;
        }
      }
    }
  }
}

TEST(WidenUtf8, DenseTextBeyondAscii) {
  std::vector<char32_t> dense;
  // The characters take 3, 4 and 2 bytes in turn; a cycle of 9 bytes shifts them against the 8-
  // and 32-byte steps.
  for (int k = 0; k < 200; ++k) dense.push_back(k % 3 == 0 ? U'\u4E2D' : k % 3 == 1 ? U'\U0001F600' : U'\u00E9');
  const Text text = textOf(dense);
  for (const auto& [name, widen] : versions()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(widenWith(widen, text.utf8), text.utf16);
  }
}

// The scratch string is reused: a shorter update after a longer one leaves
// nothing of the longer one behind.
TEST(WidenUtf8, ReusedStorageHoldsOnlyTheLatestText) {
  std::u16string scratch;
  const Text longer = textOf(std::vector<char32_t>(100, U'\u4E2D'));
  const Text shorter = textOf({U'a', U'\u00E9'});
  EXPECT_EQ(widenUtf8(longer.utf8, scratch), longer.utf16);
  EXPECT_EQ(widenUtf8(shorter.utf8, scratch), shorter.utf16);
  EXPECT_EQ(widenUtf8("", scratch), u"");
}

}  // namespace
}  // namespace celldelta
