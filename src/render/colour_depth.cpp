/*
 * Reduces colours to a smaller set by looking for the least squared RGB distance. An RGB value is
 * matched either to the 256-colour palette or directly to the 16 system colours, with no palette
 * step between. Palette indices need no search at run time, since a table made from the same
 * matching functions holds their answers. There is no mutable state, so calls may come in any
 * order.
 */
#include "render/colour_depth.hpp"

#include <array>

namespace celldelta {
namespace {

constexpr std::array<std::uint32_t, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

constexpr std::array<std::uint32_t, 16> kSystemRgb{
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr std::uint32_t red(std::uint32_t rgb) { return rgb >> 16 & 0xFF; }
constexpr std::uint32_t green(std::uint32_t rgb) { return rgb >> 8 & 0xFF; }
constexpr std::uint32_t blue(std::uint32_t rgb) { return rgb & 0xFF; }

// The largest result, black against white, is 3 * 255 * 255 = 195075, far inside 32 bits.
constexpr std::uint32_t squaredDistance(std::uint32_t a, std::uint32_t b) {
  const auto d = [](std::uint32_t x, std::uint32_t y) {
    const auto diff = static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);
    return static_cast<std::uint32_t>(diff * diff);
  };
  return d(red(a), red(b)) + d(green(a), green(b)) + d(blue(a), blue(b));
}

// The cube level nearest to one channel, the lower on a tie.
constexpr unsigned nearestLevel(std::uint32_t channel) {
  unsigned best = 0;
  for (unsigned i = 1; i < kCubeLevels.size(); ++i) {
    const auto distance = [&](unsigned level) {
      return channel > kCubeLevels[level] ? channel - kCubeLevels[level] : kCubeLevels[level] - channel;
    };
    // The strict comparison keeps the earlier level on a tie: 115 is 20 away from both 95 and 135,
    // and gives 95.
    if (distance(i) < distance(best)) best = i;
  }
  return best;
}

constexpr std::uint32_t greyRgb(unsigned step) {
  const std::uint32_t v = 8 + 10 * step;
  return v << 16 | v << 8 | v;
}

// Undoes the packing 16 + 36r + 6g + b: index 110 gives n = 94, levels 2, 3 and 4, so 0x87AFD7.
constexpr std::uint32_t paletteRgb(unsigned index) {
  if (index < 16) return kSystemRgb[index];
  if (index < 232) {
    const unsigned n = index - 16;
    return kCubeLevels[n / 36] << 16 | kCubeLevels[n / 6 % 6] << 8 | kCubeLevels[n % 6];
  }
  return greyRgb(index - 232);
}

constexpr std::uint8_t nearestSystem(std::uint32_t rgb) {
  unsigned best = 0;
  for (unsigned i = 1; i < kSystemRgb.size(); ++i) {
    if (squaredDistance(rgb, kSystemRgb[i]) < squaredDistance(rgb, kSystemRgb[best])) best = i;
  }
  return static_cast<std::uint8_t>(best);
}

// Palette indices 16-255 in 16 colours, made once at compile time.
constexpr std::array<std::uint8_t, 256> systemOfPalette() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = i < 16 ? static_cast<std::uint8_t>(i) : nearestSystem(paletteRgb(i));
  return table;
}

constexpr auto kSystemOfPalette = systemOfPalette();

}  // namespace

std::uint32_t xtermPaletteRgb(std::uint8_t index) noexcept { return paletteRgb(index); }

std::uint8_t nearestPaletteIndex(std::uint32_t rgb) noexcept {
  // Squared distance is a sum over the channels, so the nearest level of each channel taken alone
  // gives the nearest cube entry without trying all 216.
  const unsigned r = nearestLevel(red(rgb)), g = nearestLevel(green(rgb)), b = nearestLevel(blue(rgb));
  const std::uint32_t cube = kCubeLevels[r] << 16 | kCubeLevels[g] << 8 | kCubeLevels[b];
  unsigned grey = 0;
  for (unsigned step = 1; step < 24; ++step) {
    if (squaredDistance(rgb, greyRgb(step)) < squaredDistance(rgb, greyRgb(grey))) grey = step;
  }
  // For 0x808080 the cube offers 0x878787 at distance 147, but grey step 12 is exact, so the
  // result is 244.
  if (squaredDistance(rgb, greyRgb(grey)) < squaredDistance(rgb, cube)) {
    return static_cast<std::uint8_t>(232 + grey);
  }
  return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

std::uint8_t nearestSystemColour(std::uint32_t rgb) noexcept { return nearestSystem(rgb & 0xFFFFFF); }

Colour detail::downgradedColour(Colour colour, ColorDepth depth) noexcept {
  switch (depth) {
    // writtenColour answers depth none before it gets here; a direct call gets its colour back
    // unchanged.
    case ColorDepth::none:
    case ColorDepth::truecolor:
      return colour;
    case ColorDepth::palette256:
      if (colour.kind != Colour::Kind::rgb) return colour;
      return Colour{Colour::Kind::palette, nearestPaletteIndex(colour.value)};
    case ColorDepth::palette16:
      break;
  }
  switch (colour.kind) {
    case Colour::Kind::none:
      return colour;
    case Colour::Kind::rgb:
      return Colour{Colour::Kind::system, nearestSystemColour(colour.value)};
    case Colour::Kind::palette:
    case Colour::Kind::system:
      break;
  }
  // The mask keeps the lookup inside the 256 entries. System values 0-15 map to themselves, so a
  // second downgrade changes nothing.
  return Colour{Colour::Kind::system, kSystemOfPalette[colour.value & 0xFF]};
}

}  // namespace celldelta
