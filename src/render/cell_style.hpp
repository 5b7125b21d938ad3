#pragma once
// What a cell asks for, whatever layout it came in: the one form that every
// encoder other than the basic layout's fast path reads, so that the choice
// of SGR, cursor moves and links is made once for both layouts.
//
// Layouts:
//   basic: 2 words per cell, [code point, style]; style as in cell_grid.hpp.
//   rgb:   4 words per cell, [code point, style, fg, bg].
//     style: bits 16-23 the basic attribute bits; bits 24-26 the underline
//       style while the underline bit is set (0 single, 1 double, 2 curly,
//       3 dotted, 4 dashed, 5-7 single); bits 0-15 a hyperlink id (0 none);
//       bits 27-31 draw nothing but count as a change.
//     fg, bg: a colour word (below).
//     code point: as in basic, or, with bit 31 set, a grapheme cluster word
//       handed out by the renderer.
#include <cstdint>

namespace celldelta {

enum class Layout : std::uint8_t { basic, rgb };

constexpr std::uint32_t wordsPerCell(Layout layout) noexcept { return layout == Layout::basic ? 2 : 4; }

// What the terminal can show; the stored words never change, only the output.
enum class ColorDepth : std::uint8_t { truecolor, palette256, palette16, none };

// The options a renderer is made with, beside its size.
struct RendererOptions {
  Layout layout = Layout::basic;
  ColorDepth colors = ColorDepth::truecolor;
  bool synchronized = false;  // wrap each drawing update in mode 2026
  bool compact = false;       // the fewest-bytes encoder
  bool fullWidth = false;     // the grid spans whole terminal rows (compact may scroll)
  // Drawn for a Windows console: the bottom-right cell never scrolls the
  // screen, and rows are scrolled without a scroll region.
  bool windowsConsole = false;
};

// Colour words as the rgb layout has them. Every other word draws as the
// default colour (and still counts as a change).
inline constexpr std::uint32_t kColourKindMask = 0xFF000000;
inline constexpr std::uint32_t kColourPalette = 0x01000000;
inline constexpr std::uint32_t kColourRgb = 0x02000000;

// A colour as it is to be written: the default, a palette index or an RGB value.
struct Colour {
  // none: the terminal's default. system: one of the 16 system colours
  // (value 0-15), written as SGR 30-37 / 90-97 and 40-47 / 100-107; only a
  // downgrade to 16 colours makes it (colour_depth.hpp).
  enum class Kind : std::uint8_t { none, palette, rgb, system };
  Kind kind = Kind::none;
  std::uint32_t value = 0;  // the index, or 0xRRGGBB

  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// An rgb-layout colour word as the colour it asks for.
constexpr Colour colourOfWord(std::uint32_t word) noexcept {
  if ((word & kColourKindMask) == kColourRgb) return {Colour::Kind::rgb, word & 0xFFFFFF};
  if ((word & 0xFFFFFF00) == kColourPalette) return {Colour::Kind::palette, word & 0xFF};
  return {};
}

// A basic-layout colour byte: 255 is the default, every other value an index.
constexpr Colour colourOfByte(std::uint32_t byte) noexcept {
  return byte == 255 ? Colour{} : Colour{Colour::Kind::palette, byte};
}

enum class Underline : std::uint8_t { single, double_, curly, dotted, dashed };

// A cell's style as it is to be written (before any colour-depth downgrade).
struct CellStyle {
  std::uint8_t attributes = 0;  // bit 0 bold ... bit 7 crossed-out, as the basic style word
  Underline underline = Underline::single;  // meaningful while attribute bit 3 is set
  std::uint16_t link = 0;                   // hyperlink id, 0 for none
  Colour fg;
  Colour bg;

  friend constexpr bool operator==(const CellStyle&, const CellStyle&) = default;
};

inline constexpr std::uint8_t kUnderlineBit = 1u << 3;

constexpr CellStyle styleOfBasic(std::uint32_t style) noexcept {
  CellStyle s;
  s.attributes = static_cast<std::uint8_t>(style >> 16);
  s.fg = colourOfByte(style & 0xFF);
  s.bg = colourOfByte((style >> 8) & 0xFF);
  return s;
}

constexpr CellStyle styleOfRgb(std::uint32_t style, std::uint32_t fg, std::uint32_t bg) noexcept {
  CellStyle s;
  s.attributes = static_cast<std::uint8_t>(style >> 16);
  if (s.attributes & kUnderlineBit) {
    const unsigned kind = (style >> 24) & 7;
    s.underline = kind <= 4 ? static_cast<Underline>(kind) : Underline::single;
  }
  s.link = static_cast<std::uint16_t>(style & 0xFFFF);
  s.fg = colourOfWord(fg);
  s.bg = colourOfWord(bg);
  return s;
}

// Code point words with bit 31 set name a grapheme cluster (rgb layout).
inline constexpr std::uint32_t kClusterBit = 0x80000000;

}  // namespace celldelta
