#pragma once
// What a colour becomes on a terminal that shows fewer colours than the cells
// ask for. The stored words never change; only what is written does.
//
//   truecolor: every colour as it is.
//   palette256: an RGB colour becomes the nearest entry of the 6x6x6 cube
//     (levels 0, 95, 135, 175, 215, 255) or of the 24 greys (8, 18, ...,
//     238) by squared RGB distance: each channel to its nearest cube level,
//     the lower on a tie; the cube over the greys on a tie, the lower of two
//     greys. Palette indices and the default stay.
//   palette16: every colour but the default becomes a Kind::system colour:
//     indices 0-15 stay themselves, indices 16-255 (by their xterm values)
//     and RGB colours become the nearest of the 16 xterm default colours by
//     squared distance, the lower index on a tie.
//   none: no colour is written at all, the default included.
#include <cstdint>
#include <optional>

#include "render/cell_style.hpp"

namespace celldelta {

namespace detail {
Colour downgradedColour(Colour colour, ColorDepth depth) noexcept;
}  // namespace detail

// writtenColour for a depth that shows colours (not none). Inline for the
// depth that changes nothing, which an encoder asks about for every cell,
// and with no optional to build and take apart there.
inline Colour shownColour(Colour colour, ColorDepth depth) noexcept {
  if (depth == ColorDepth::truecolor) return colour;
  return detail::downgradedColour(colour, depth);
}

// The colour to write for `colour` at `depth`; nullopt means no colour SGR
// at all (depth none), not even the default's 39 / 49.
inline std::optional<Colour> writtenColour(Colour colour, ColorDepth depth) noexcept {
  if (depth == ColorDepth::none) return std::nullopt;
  return shownColour(colour, depth);
}

// The 256-colour index nearest to an RGB value, by the palette256 rule.
std::uint8_t nearestPaletteIndex(std::uint32_t rgb) noexcept;

// The system colour (0-15) nearest to an RGB value, by the palette16 rule.
std::uint8_t nearestSystemColour(std::uint32_t rgb) noexcept;

// The RGB value xterm gives palette index n by default.
std::uint32_t xtermPaletteRgb(std::uint8_t index) noexcept;

}  // namespace celldelta
