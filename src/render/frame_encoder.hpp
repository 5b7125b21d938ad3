#pragma once
// Turns a new frame into the ANSI update that brings the terminal from the
// renderer's stored frame to it, and stores the new frame as it goes.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <variant>

#include "output/output_stream.hpp"
#include "render/renderer.hpp"

namespace celldelta {

// The cell array holds fewer words than the grid needs; nothing was compared.
struct CellArrayTooShort {
  std::uint64_t needed;  // words per cell * width * height
  std::uint64_t actual;
};

// No memory for the update (a huge grid, or memory exhausted). Nothing was
// written, so the stored frame is made fresh: the next frame is drawn in full.
struct UpdateAllocationError {
  std::uint16_t width;
  std::uint16_t height;
};

using EncodeError = std::variant<CellArrayTooShort, UpdateAllocationError>;

// Which characters an update holds, as the encoder saw them go out: a caller
// that makes a string of it need not look at the bytes again. Every
// character written is drawn, so no update holds a control character
// outside its escape sequences, but for the CR and LF moves of a compact one.
enum class UpdateCharacters { ascii, beyondAscii };

struct Update {
  std::string_view bytes;
  UpdateCharacters characters;
};

// The update always begins with "\e[0m" (or, for a synchronized renderer, an
// update that draws something is wrapped in "\e[?2026h" ... "\e[?2026l")
// and is valid UTF-8; a compact renderer's update (compact_encoder.hpp) is
// empty when nothing changed. It lives in the renderer's update buffer: the
// view is good until the renderer's next encodeFrame. A cell array shorter than
// wordsPerCell * width * height words is refused and the stored frame stays
// as it was; words past that length are ignored.
std::expected<Update, EncodeError> encodeUpdate(Renderer& renderer,
                                                std::span<const std::uint32_t> cells);

// The bytes of encodeUpdate.
std::expected<std::string_view, EncodeError> encodeFrame(
    Renderer& renderer, std::span<const std::uint32_t> cells);

// Whether all of a frame's update reached the stream's descriptor.
enum class Delivery { whole, lost };

// encodeFrame, then the update written whole to the stream and flushed. An
// update that did not all go out (a full disk, a reader that went away)
// leaves the terminal showing neither frame, so the stored frame is made
// fresh and the next frame is drawn in full.
std::expected<Delivery, EncodeError> render(Renderer& renderer,
                                            std::span<const std::uint32_t> cells,
                                            OutputStream& out = standardOutput());

}  // namespace celldelta
