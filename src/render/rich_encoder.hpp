#pragma once
// The encoder for what the basic layout's fast path does not draw: the rgb
// layout at every colour depth, and the basic layout at 16 colours or none.
// It walks the cells as the fast path does (the same cursor moves, the same
// reset-based attribute changes, SGR only for what differs from what was
// written, the same safe-character rules) and adds what the rgb layout asks
// for: colours after the depth's downgrade, underline styles, OSC 8
// hyperlinks and grapheme clusters.
#include <cstdint>
#include <string>

#include "render/frame_encoder.hpp"

namespace celldelta {

// Appends to `update`, which holds the leading reset, what brings the
// terminal from the renderer's stored frame to `cells` (total cells of
// wordsPerCell() words each), storing each changed cell as it goes. A link
// opened is closed before the end. May throw std::bad_alloc, with the cells
// handled so far already stored.
UpdateCharacters encodeRichChanges(Renderer& renderer, const std::uint32_t* cells,
                                   std::uint64_t total, std::string& update);

}  // namespace celldelta
