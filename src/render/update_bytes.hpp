#pragma once
// The bytes of an update: ECMA-48 sequences, decimal numbers and UTF-8. Each
// writer puts its bytes at out, in room the caller has made, and returns the
// new end. The SGR colour and attribute sequences are tables built at compile
// time, so that each is one fixed-size copy.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace celldelta::update_bytes {

using namespace std::string_view_literals;

inline constexpr std::string_view kReset = "\x1b[0m"sv;

inline char* put(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

inline char* putNumber(char* out, std::uint32_t value) {
  return std::to_chars(out, out + 10, value).ptr;
}

inline char* putUtf8(char* out, char32_t ch) {
  if (ch < 0x80) {
    *out++ = static_cast<char>(ch);
  } else if (ch < 0x800) {
    *out++ = static_cast<char>(0xC0 | (ch >> 6));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (ch >> 12));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (ch >> 18));
    *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

inline char* putCursor(char* out, std::uint32_t row, std::uint32_t column, std::uint16_t rowOffset) {
  // The terminal row is a 16-bit number: a row offset near 65535 wraps to the top.
  const auto terminalRow = static_cast<std::uint16_t>(row + rowOffset + 1);
  out = put(out, "\x1b["sv);
  out = putNumber(out, terminalRow);
  *out++ = ';';
  out = putNumber(out, column + 1);
  *out++ = 'H';
  return out;
}

// "\e[38;5;Nm" / "\e[48;5;Nm" for every palette index, built once at compile
// time so that a colour change is one fixed-size copy.
struct ColourSequence {
  char bytes[16];
  std::uint8_t size;
};

constexpr std::array<ColourSequence, 256> colourSequences(char selector) {
  std::array<ColourSequence, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    ColourSequence& entry = table[index];
    char* p = entry.bytes;
    for (char c : {'\x1b', '[', selector, '8', ';', '5', ';'}) *p++ = c;
    if (index >= 100) *p++ = static_cast<char>('0' + index / 100);
    if (index >= 10) *p++ = static_cast<char>('0' + index / 10 % 10);
    *p++ = static_cast<char>('0' + index % 10);
    *p++ = 'm';
    entry.size = static_cast<std::uint8_t>(p - entry.bytes);
  }
  return table;
}

inline constexpr auto kForegroundSequences = colourSequences('3');
inline constexpr auto kBackgroundSequences = colourSequences('4');

// The SGR sequences of every attribute set, bit 0 first; bit 5 (inverse) is
// SGR 7, and SGR 6 is never used. Eight 4-byte sequences at most.
struct AttributeSequence {
  char bytes[32];
  std::uint8_t size;
};

constexpr std::array<AttributeSequence, 256> attributeSequences() {
  constexpr char kCodes[8] = {'1', '2', '3', '4', '5', '7', '8', '9'};
  std::array<AttributeSequence, 256> table{};
  for (unsigned set = 0; set < 256; ++set) {
    char* p = table[set].bytes;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (!(set & (1u << bit))) continue;
      for (char c : {'\x1b', '[', kCodes[bit], 'm'}) *p++ = c;
    }
    table[set].size = static_cast<std::uint8_t>(p - table[set].bytes);
  }
  return table;
}

inline constexpr auto kAttributeSequences = attributeSequences();

template <typename Sequence>
char* putSequence(char* out, const Sequence& sequence) {
  std::memcpy(out, sequence.bytes, sizeof sequence.bytes);
  return out + sequence.size;
}

}  // namespace celldelta::update_bytes
