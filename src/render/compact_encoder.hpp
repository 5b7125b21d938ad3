#pragma once
// The fewest-bytes encoding of a frame, chosen with the renderer's `compact`
// option. It draws the same cells as the default encoder (every cell that
// differs from the stored one in any bit), with:
// - one SGR sequence per change of style, from a reset or by switching
//   single attributes off, whichever is shorter;
// - the shortest cursor move, or the unchanged cells in between written
//   again when they are fewer bytes and already in the current style;
// - a run of blank cells up to the end of a row erased with CSI K, when
//   shorter (never for a coloured background);
// - with `fullWidth`, rows that moved up or down scrolled on the terminal
//   before the cells are compared, and the stored frame moved to match.
// An unchanged frame gives an empty update. Whenever something is drawn, a
// reset comes before the first character, as the first parameter of the
// first SGR sequence at the latest.
#include <cstdint>
#include <expected>
#include <span>

#include "render/cell_style.hpp"
#include "render/frame_encoder.hpp"
#include "render/renderer.hpp"

namespace celldelta {

// The update that brings the terminal from the stored frame to `cells`, in
// the renderer's update buffer (good until its next update). A cell array
// shorter than the grid needs is refused before anything is touched.
std::expected<Update, EncodeError> encodeCompactUpdate(Renderer& renderer,
                                                       std::span<const std::uint32_t> cells);

}  // namespace celldelta
