#pragma once
// One SGR sequence for a change of style: every parameter that differs,
// joined with ';' in a single "\e[...m". Two ways get there, and the shorter
// one is written: a reset followed by everything the new style has, or
// switching single attributes off (SGR 22-29) and sending only what differs.
#include <cstddef>
#include <cstdint>

#include "render/cell_style.hpp"

namespace celldelta::sgr {

// The most bytes one change can take: a reset, eight attributes (the
// underline with its style), two RGB colours, with the separators.
inline constexpr std::size_t kMaxChangeBytes = 72;
// The room a change is written into: the two ways side by side, and the
// fixed-size copies past them.
inline constexpr std::size_t kChangeRoom = 2 * kMaxChangeBytes + 48;

// The attributes that erasing with CSI K would carry onto the erased cells
// on some terminal, so that the pen must be free of them before an erase.
inline constexpr std::uint8_t kVisibleOnBlank = (1u << 3) | (1u << 5) | (1u << 7);

// Writes the change from `from` to `to` at out and returns the new end;
// nothing when they are equal. With fromKnown false nothing is assumed about
// the terminal: the sequence starts with a reset. The link field is not part
// of SGR and is ignored. Colours are taken as they are to be written (after
// any downgrade): a system colour as SGR 30-37 / 90-97 (40-47 / 100-107),
// a palette index as 38;5;n, RGB as 38;2;r;g;b. Needs kChangeRoom of room.
char* putChange(char* out, const CellStyle& from, bool fromKnown, const CellStyle& to);

// The same for two basic-layout styles (attributes in bits 16-23, background
// in 8-15, foreground in 0-7, 255 the default), where every colour is
// written as it is: no CellStyle is made on the way.
char* putBasicChange(char* out, std::uint32_t from, bool fromKnown, std::uint32_t to);

}  // namespace celldelta::sgr
