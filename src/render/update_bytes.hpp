#pragma once
// The bytes of an update: ECMA-48 sequences, decimal numbers and UTF-8. Each
// writer puts its bytes at out, in room the caller has made (whole slots, so
// up to 32 bytes past what it keeps), and returns the new end. The SGR colour
// and attribute sequences are tables built at compile time, so that each is
// one fixed-size copy.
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


// The SGR sequence of every colour value, as one 16-byte slot each: index
// 255 is the default colour ("\e[39m" / "\e[49m"), every other index its
// 256-colour form ("\e[38;5;Nm" / "\e[48;5;Nm"). The slot is copied whole
// (a single 16-byte move) and the output advanced by the sequence's size,
// which the slot's last byte holds; the bytes past the sequence are written
// over by whatever follows.
struct alignas(16) ColourSlot {
  char bytes[15];
  std::uint8_t size;
};

constexpr std::array<ColourSlot, 256> colourSlots(char selector) {
  std::array<ColourSlot, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    ColourSlot& entry = table[index];
    char* p = entry.bytes;
    if (index == 255) {
      for (char c : {'\x1b', '[', selector, '9', 'm'}) *p++ = c;
    } else {
      for (char c : {'\x1b', '[', selector, '8', ';', '5', ';'}) *p++ = c;
      if (index >= 100) *p++ = static_cast<char>('0' + index / 100);
      if (index >= 10) *p++ = static_cast<char>('0' + index / 10 % 10);
      *p++ = static_cast<char>('0' + index % 10);
      *p++ = 'm';
    }
    entry.size = static_cast<std::uint8_t>(p - entry.bytes);
  }
  return table;
}

inline constexpr auto kForegroundSlots = colourSlots('3');
inline constexpr auto kBackgroundSlots = colourSlots('4');

inline char* putColour(char* out, const ColourSlot& slot) {
  std::memcpy(out, &slot, sizeof slot);
  return out + slot.size;
}

// The SGR sequences of every attribute set, bit 0 first; bit 5 (inverse) is
// SGR 7, and SGR 6 is never used. Eight 4-byte sequences at most: a 32-byte
// slot each, copied whole, with the sizes in a table of their own.
struct alignas(32) AttributeSlot {
  char bytes[32];
};

struct AttributeSlots {
  std::array<AttributeSlot, 256> slots{};
  std::array<std::uint8_t, 256> sizes{};
};

constexpr AttributeSlots attributeSlots() {
  constexpr char kCodes[8] = {'1', '2', '3', '4', '5', '7', '8', '9'};
  AttributeSlots table{};
  for (unsigned set = 0; set < 256; ++set) {
    char* p = table.slots[set].bytes;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (!(set & (1u << bit))) continue;
      for (char c : {'\x1b', '[', kCodes[bit], 'm'}) *p++ = c;
    }
    table.sizes[set] = static_cast<std::uint8_t>(p - table.slots[set].bytes);
  }
  return table;
}

inline constexpr AttributeSlots kAttributeSlots = attributeSlots();

inline char* putAttributes(char* out, std::uint8_t set) {
  std::memcpy(out, &kAttributeSlots.slots[set], sizeof(AttributeSlot));
  return out + kAttributeSlots.sizes[set];
}

// The start of a cursor sequence for one terminal row, "\e[{row};", made
// once per row and then copied as one 16-byte move for every cell of the row
// that needs a cursor sequence.
struct RowPrefix {
  alignas(16) char bytes[16] = {};
  std::uint32_t size = 0;
  std::uint32_t gridRow = 0xFFFFFFFF;  // matches no grid row: not made yet

  void make(std::uint32_t row, std::uint16_t rowOffset) {
    // The terminal row is a 16-bit number: a row offset near 65535 wraps to the top.
    const auto terminalRow = static_cast<std::uint16_t>(row + rowOffset + 1);
    char* p = put(bytes, "\x1b["sv);
    p = putNumber(p, terminalRow);
    *p++ = ';';
    size = static_cast<std::uint32_t>(p - bytes);
    gridRow = row;
  }
};

inline char* putCursor(char* out, RowPrefix& prefix, std::uint32_t row, std::uint32_t column,
                       std::uint16_t rowOffset) {
  if (row != prefix.gridRow) prefix.make(row, rowOffset);
  std::memcpy(out, prefix.bytes, sizeof prefix.bytes);
  out = putNumber(out + prefix.size, column + 1);
  *out++ = 'H';
  return out;
}

}  // namespace celldelta::update_bytes
