/*
 * Parses an update byte by byte, applies it to an array of terminal cells and returns a
 * description of the first broken rule, or nullopt when it finds none. replay() is the entry: it
 * handles hyperlinks, CR, LF and text itself and hands CSI sequences to privateMode() or
 * control(), which passes SGR on to graphicRendition() and DL/IL to lines(). Text ends in draw(),
 * which stamps the current pen on the cells. The cursor, the region and at() count in grid rows,
 * while cell() takes terminal rows, so offset_ is added between the two. The cells outlive a
 * replay, so the next update draws over what the last one left.
 */
#include "compact_screen.hpp"

#include <utility>
#include <charconv>

#include "render/char_width.hpp"

#include "../update_text.hpp"

namespace celldelta::fuzz {
namespace {

// Numbers of a CSI sequence split at ';'; an empty one is -1.
std::optional<std::vector<long>> numbers(std::string_view parameters) {
  // "" gives an empty vector, which callers tell apart from an empty number: ";5" gives {-1, 5}
  // and "5;" gives {5, -1}. A number too large for long or above 65536 makes the whole list
  // nullopt.
  std::vector<long> out;
  if (parameters.empty()) return out;
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
    long value = -1;
    if (to > from) {
      const auto parsed = std::from_chars(parameters.data() + from, parameters.data() + to, value);
      if (parsed.ec != std::errc() || parsed.ptr != parameters.data() + to || value > 65536) return std::nullopt;
    }
    out.push_back(value);
    if (to == parameters.size()) break;
    from = to + 1;
  }
  return out;
}

}  // namespace

// A new width changes where each row starts in cells_, so the contents are dropped; with the same
// width they stay, for the next update to draw over. The members are set before markRowsAround()
// because it finds the rows and cells through them.
void CompactScreen::regrid(std::uint16_t width, std::uint16_t height, std::uint16_t offset) {
  if (width != width_) cells_.assign(std::size_t{width} * rows_, ScreenCell{});
  width_ = width;
  height_ = height;
  offset_ = offset;
  markRowsAround();
}

const ScreenCell kMark{ScreenCell::Kind::Character, U"#", 1, {}};

void CompactScreen::markRowsAround() {
  for (unsigned r = 0; r < rows_; ++r) {
    if (!aroundGrid(r)) continue;
    for (unsigned x = 0; x < width_; ++x) cell(x, r) = kMark;
  }
}

// Erased and Unwritten cells differ from the mark in kind, and other text differs in text, so rows
// that were blanked or shifted away are noticed.
bool CompactScreen::rowsAroundMarked() const {
  for (unsigned r = 0; r < rows_; ++r) {
    if (!aroundGrid(r)) continue;
    for (unsigned x = 0; x < width_; ++x) {
      const ScreenCell& c = cells_[std::size_t{r} * width_ + x];
      if (c.kind != kMark.kind || c.text != kMark.text) return false;
    }
  }
  return true;
}

// The shared guard of everything that starts from the cursor. Only CUP clears both conditions, so
// after a write to the last column even CR is refused until the cursor is placed anew.
std::optional<std::string> CompactScreen::needPosition(const char* what) const {
  if (!placed_) return std::string(what) + " with the cursor position unknown";
  if (atMargin_) return std::string(what) + " right after the last column was written";
  return std::nullopt;
}

// Stops at the first fault, with whatever came before it already applied to the cells, cursor and
// pen.
std::optional<std::string> CompactScreen::replay(std::string_view update) {
  for (std::size_t at = 0; at < update.size();) {
    const char c = update[at];
    if (c == '\x1b') {
      if (at + 1 >= update.size()) return "ESC at the end";
      if (update[at + 1] == ']') {
        // OSC 8 ; ; uri ST
        const std::size_t end = update.find("\x1b\\", at);
        if (end == std::string_view::npos) return "OSC without its end";
        const std::string_view body = update.substr(at + 2, end - at - 2);
        if (!body.starts_with("8;;")) return "OSC other than a hyperlink";
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second.
        for (const char u : body.substr(3)) {
          if (u < 0x21 || u > 0x7E) return "hyperlink with a byte outside printable ASCII";
        }
        // An empty URI closes the link, as the pen's link becomes the empty string.
        pen_.link = std::string(body.substr(3));
        at = end + 2;
        continue;
      }
      if (update[at + 1] != '[') return "ESC that opens no CSI sequence";
      const bool isPrivate = at + 2 < update.size() && update[at + 2] == '?';
      std::size_t end = at + 2 + (isPrivate ? 1 : 0);
      // ':' is let through here for underline styles such as "4:3"; control() refuses it in
      // anything but SGR.
      while (end < update.size() && (update[end] == ';' || update[end] == ':' || (update[end] >= '0' && update[end] <= '9'))) {
        ++end;
      }
      if (end >= update.size()) return "CSI sequence cut off";
      if (isPrivate) {
        if (auto fault = privateMode(update.substr(at + 3, end - at - 3), update[end])) return fault;
      } else if (auto fault = control(update.substr(at + 2, end - at - 2), update[end])) {
        return fault;
      }
      at = end + 1;
      continue;
    }
    if (c == '\r') {
      if (auto fault = needPosition("CR")) return fault;
      column_ = 0;
      ++at;
      continue;
    }
    if (c == '\n') {
      if (auto fault = needPosition("LF")) return fault;
      if (column_ != 0) return "bare LF away from column 0";
      if (row_ + 1 >= height_) return "LF below the grid";
      ++row_;
      ++at;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      bool drawn = false;
      // Clusters are tried before single code points, since their first code point would otherwise
      // be drawn alone. The first match in the order of addCluster() wins.
      for (const Cluster& cluster : clusters_) {
        if (!update.substr(at).starts_with(cluster.utf8)) continue;
        std::u32string text;
        // decodeUtf8 moves k on, and its result is used unchecked, so the clusters given to
        // addCluster() must be valid UTF-8.
        for (std::size_t k = 0; k < cluster.utf8.size();) text += *decodeUtf8(cluster.utf8, k);
        if (auto fault = draw(text, cluster.columns)) return fault;
        // This comes after draw(), which itself needs a known position.
        placed_ = false;
        at += cluster.utf8.size();
        drawn = true;
        break;
      }
      if (drawn) continue;
    }
    // decodeUtf8 also moves `at` past the character; nothing else on this path does.
    const auto ch = decodeUtf8(update, at);
    if (!ch) return "invalid UTF-8 at byte " + std::to_string(at);
    if (isControl(*ch)) return "control character in the text";
    const unsigned columns = *ch < 0xA0 ? 1 : columnCount(*ch);
    if (columns == 0) return "character of no width in the text";
    if (auto fault = draw(std::u32string(1, *ch), columns)) return fault;
  }
  if (region_) return "the update ends with a scroll region set";
  if (!autowrap_) return "the update ends with autowrap off";
  // Checked only at the end, because DL and IL may disturb these rows in between. With a 3-row
  // grid at offset 0 of 5 rows, DL on row 0 pulls a marked row into row 2 and blanks row 4; IL on
  // row 2 then pushes both marked rows back to 3 and 4.
  if (!rowsAroundMarked()) return "a terminal row outside the grid changed";
  return std::nullopt;
}

// Accepts only real changes of autowrap; setting the state it already has is a fault.
std::optional<std::string> CompactScreen::privateMode(std::string_view parameters, char final) {
  if (!windows_) return "a private mode in a compact update";
  if (parameters != "7" || (final != 'l' && final != 'h')) return "a private mode other than DECAWM";
  const bool on = final == 'h';
  if (on == autowrap_) return on ? "autowrap turned on while on" : "autowrap turned off while off";
  autowrap_ = on;
  return std::nullopt;
}

// DL and IL, on the terminal rows from the cursor's down to the last.
std::optional<std::string> CompactScreen::lines(const std::vector<long>& n, char final) {
  if (!windows_) return std::string("CSI sequence ending in '") + final + "'";
  if (auto fault = needPosition(final == 'M' ? "DL" : "IL")) return fault;
  if (column_ != 0) return "DL or IL away from column 0";
  if (!safeToErase()) return "DL or IL with a pen that would colour the blank rows";
  // A count of 1 must be left out, so "\e[M" is accepted and "\e[1M" is not.
  if (n.size() > 1 || (n.size() == 1 && n[0] <= 1)) return "DL or IL with a needless or bad count";
  const unsigned k = n.empty() ? 1 : static_cast<unsigned>(n[0]);
  const unsigned from = row_ + offset_;
  // Relies on the cursor's terminal row lying inside the terminal, as the subtraction is unsigned.
  if (k > rows_ - from) return "DL or IL of more rows than there are";
  const ScreenCell blank{ScreenCell::Kind::Erased, {}, 1, {}};
  // Source and target rows overlap, so the result is built aside and copied back. Rows that get no
  // source stay blank.
  std::vector<ScreenCell> moved(std::size_t{rows_ - from} * width_, blank);
  for (unsigned r = from; r < rows_; ++r) {
    // With from = 3, rows_ = 8 and k = 2, DL fills row 3 from row 5 and leaves 6 and 7 blank; IL
    // fills row 5 from row 3 and leaves 3 and 4 blank.
    const long source = final == 'M' ? long{r} + k : long{r} - k;
    if (source < from || source >= rows_) continue;
    for (unsigned x = 0; x < width_; ++x) moved[std::size_t{r - from} * width_ + x] = cell(x, static_cast<unsigned>(source));
  }
  for (unsigned r = from; r < rows_; ++r) {
    for (unsigned x = 0; x < width_; ++x) cell(x, r) = moved[std::size_t{r - from} * width_ + x];
  }
  placed_ = false;  // in column 1 on some terminals, where it was on others
  return std::nullopt;
}

// Bits 3, 5 and 7 are underline, inverse and strikethrough, which can show on a blank cell. A
// foreground colour does not matter, as a blank has no glyph to colour. An unknown pen counts as
// unfit.
bool CompactScreen::safeToErase() const {
  constexpr std::uint8_t kVisible = (1u << 3) | (1u << 5) | (1u << 7);
  return penKnown_ && pen_.bg.kind == Colour::Kind::none && !(pen_.attributes & kVisible) && pen_.link.empty();
}

std::optional<std::string> CompactScreen::control(std::string_view parameters, char final) {
  if (final == 'm') return graphicRendition(parameters);
  if (parameters.find(':') != std::string_view::npos) return "':' outside SGR";
  const auto n = numbers(parameters);
  if (!n) return "bad CSI number";
  // A missing or empty number counts as 1, but an explicit 0 stays 0.
  const auto count = [&](std::size_t i) -> long { return i < n->size() && (*n)[i] >= 0 ? (*n)[i] : 1; };
  switch (final) {
    case 'H': {
      if (n->size() > 2) return "CUP with more than two numbers";
      const long y = count(0), x = count(1);
      // Undoes the row offset modulo 65536, so an offset near the 16-bit limit still maps back to
      // a grid row. With offset 5, y = 6 gives row 0, while y = 5 gives 65535, which the height
      // test refuses.
      const unsigned row = static_cast<unsigned>((y + 65536 - 1 - offset_) % 65536);
      if (row >= height_ || x < 1 || x > width_) return "cursor placed outside the grid";
      placed_ = true;
      atMargin_ = false;
      row_ = row;
      column_ = static_cast<unsigned>(x - 1);
      return std::nullopt;
    }
    case 'A': case 'B': case 'C': case 'D': case 'G': {
      if (auto fault = needPosition("relative move")) return fault;
      // As with DL and IL, a count of 1 must be left out; that holds for CHA too, where column 1
      // is "\e[G".
      if (n->size() > 1 || (n->size() == 1 && (*n)[0] <= 1)) return "move with a needless or bad count";
      const long k = count(0);
      long y = row_, x = column_;
      if (final == 'A') y -= k;
      if (final == 'B') y += k;
      if (final == 'C') x += k;
      if (final == 'D') x -= k;
      if (final == 'G') x = k - 1;
      if (y < 0 || y >= height_ || x < 0 || x >= width_) return "move outside the grid";
      row_ = static_cast<unsigned>(y);
      column_ = static_cast<unsigned>(x);
      return std::nullopt;
    }
    case 'X': {
      if (auto fault = needPosition("ECH")) return fault;
      if (n->size() != 1 || (*n)[0] < 1) return "ECH without a count";
      if (column_ + static_cast<unsigned long>((*n)[0]) > width_) return "ECH past the grid's right edge";
      const unsigned terminalRow = row_ + offset_;
      // If the erase starts on the right part of a wide character, its left part, just before the
      // cursor, has to go too.
      eraseCharacterAt(column_, terminalRow);
      const unsigned end = column_ + static_cast<unsigned>((*n)[0]);
      // A wide character cut by the end of the erase goes as well.
      if (end < width_ && cell(end, terminalRow).kind == ScreenCell::Kind::RightPart) eraseCharacterAt(end, terminalRow);
      // Blank cells in the pen's colours: what ends a row needs a pen that
      // leaves them blank, what clears a cluster's columns is covered by it.
      const ScreenCell erased = safeToErase() ? ScreenCell{ScreenCell::Kind::Erased, {}, 1, {}}
                                              : ScreenCell{ScreenCell::Kind::Character, U" ", 1, pen_};
      // The fill comes after both calls to eraseCharacterAt(), which walk back to a wide
      // character's left part; once that was overwritten, a right part beyond the end would be
      // left alone. The cursor stays where it is.
      for (unsigned x = column_; x < end; ++x) cell(x, terminalRow) = erased;
      return std::nullopt;
    }
    case 'K': {
      if (auto fault = needPosition("EL")) return fault;
      if (!n->empty()) return "EL other than to the end of the row";
      if (!spansRows_) return "EL where the grid does not reach the right margin";
      if (!safeToErase()) return "EL with a pen that would colour or mark the erased cells";
      const unsigned terminalRow = row_ + offset_;
      eraseCharacterAt(column_, terminalRow);
      for (unsigned x = column_; x < width_; ++x) cell(x, terminalRow) = ScreenCell{ScreenCell::Kind::Erased, {}, 1, {}};
      return std::nullopt;
    }
    case 'M': case 'L':
      return lines(*n, final);
    case 'r': {
      if (windows_) return "a scroll region on a Windows console";
      placed_ = false;  // the cursor goes home, which is no grid cell we count on
      if (n->empty()) {
        if (!region_) return "region reset with no region set";
        region_ = false;
        return std::nullopt;
      }
      if (n->size() != 2 || (*n)[0] < 1 || (*n)[1] < 1) return "bad DECSTBM";
      // Converted to grid rows counted from 0: with offset 4, "6;9" becomes rows 1 to 4. The
      // region needs at least two rows.
      const long top = (*n)[0] - 1 - offset_, bottom = (*n)[1] - 1 - offset_;
      if (top < 0 || bottom >= height_ || top >= bottom) return "scroll region outside the grid's rows";
      region_ = true;
      regionTop_ = static_cast<unsigned>(top);
      regionBottom_ = static_cast<unsigned>(bottom);
      return std::nullopt;
    }
    case 'S': case 'T': {
      if (windows_) return "a scroll on a Windows console";
      if (!region_) return "scroll without a region";
      if (!safeToErase()) return "scroll with a pen that would colour the uncovered rows";
      if (n->size() > 1 || (n->size() == 1 && (*n)[0] <= 1)) return "scroll with a needless or bad count";
      // No cursor position is needed, since a scroll depends on the region alone and leaves the
      // cursor in place.
      const unsigned k = static_cast<unsigned>(count(0));
      const unsigned size = regionBottom_ - regionTop_ + 1;
      if (k >= size) return "scroll by the whole region";
      std::vector<ScreenCell> moved(std::size_t{size} * width_, ScreenCell{ScreenCell::Kind::Erased, {}, 1, {}});
      for (unsigned r = 0; r < size; ++r) {
        // With a region of 4 rows and k = 1, SU fills row 0 from row 1 and blanks row 3; SD fills
        // row 1 from row 0 and blanks row 0. Rows outside the region are not touched.
        const long source = final == 'S' ? long{r} + k : long{r} - k;
        if (source < 0 || source >= size) continue;
        for (unsigned x = 0; x < width_; ++x) {
          moved[std::size_t{r} * width_ + x] = cell(x, regionTop_ + offset_ + static_cast<unsigned>(source));
        }
      }
      for (unsigned r = 0; r < size; ++r) {
        for (unsigned x = 0; x < width_; ++x) cell(x, regionTop_ + offset_ + r) = moved[std::size_t{r} * width_ + x];
      }
      return std::nullopt;
    }
    default:
      return std::string("CSI sequence ending in '") + final + "'";
  }
}

// Applies the parameters from left to right, so a merged "0;1" is valid on an unknown pen, because
// the reset makes it known before the 1 is reached.
std::optional<std::string> CompactScreen::graphicRendition(std::string_view parameters) {
  // An empty parameter is SGR 0, the reset ("\e[m", "\e[;1m").
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
    parts.push_back(parameters.substr(from, to - from));
    if (to == parameters.size()) break;
    from = to + 1;
  }
  // Gives -1 unless the whole part is a number, so an empty part or a leftover such as "4:1" is
  // refused by the callers.
  const auto value = [](std::string_view part) -> long {
    long v = -1;
    const auto parsed = std::from_chars(part.data(), part.data() + part.size(), v);
    return parsed.ec == std::errc() && parsed.ptr == part.data() + part.size() ? v : -1;
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.size() == 3 && part.starts_with("4:") && part[2] >= '2' && part[2] <= '5') {
      if (!penKnown_) return "SGR that assumes a pen from before the update";
      pen_.attributes |= 1u << 3;
      // The style is stored as the digit less one: "4:3" gives 2. Plain SGR 4 goes through
      // attributeBit() below and sets the single style.
      pen_.underline = static_cast<Underline>(part[2] - '1');
      continue;
    }
    const long code = part.empty() ? 0 : value(part);
    if (code < 0) return "bad SGR parameter";
    if (code != 0 && !penKnown_) return "SGR that assumes a pen from before the update";
    if (code == 0) {
      Pen reset;
      reset.link = pen_.link;  // a reset leaves the open link as it is
      pen_ = std::move(reset);
      penKnown_ = true;
    } else if (auto bit = attributeBit(code)) {
      pen_.attributes |= static_cast<std::uint8_t>(1u << *bit);
      if (*bit == 3) pen_.underline = Underline::single;
    } else if (code == 22) {
      // SGR 22 ends both bold and faint, so it clears bits 0 and 1 together.
      pen_.attributes &= static_cast<std::uint8_t>(~0b11u);
    } else if (code >= 23 && code <= 29 && code != 26) {
      // Code 26 is skipped, so the distance to the bit changes there: 25 clears bit 4 and 27
      // clears bit 5.
      const unsigned off = code <= 25 ? static_cast<unsigned>(code - 21) : static_cast<unsigned>(code - 22);
      pen_.attributes &= static_cast<std::uint8_t>(~(1u << off));
    } else if (code == 39 || code == 49) {
      (code == 39 ? pen_.fg : pen_.bg) = Colour{};
    } else if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) {
      (code < 40 ? pen_.fg : pen_.bg) = Colour{Colour::Kind::palette, static_cast<std::uint32_t>(code % 10)};
    } else if ((code >= 90 && code <= 97) || (code >= 100 && code <= 107)) {
      (code < 100 ? pen_.fg : pen_.bg) = Colour{Colour::Kind::palette, static_cast<std::uint32_t>(code % 10 + 8)};
    } else if (code == 38 || code == 48) {
      // Takes "38;5;n" or "38;2;r;g;b". The extra parts are skipped through i, or they would be
      // read as codes of their own. Palette colours have one form however they are sent: "94" and
      // "38;5;12" both store 12.
      Colour& target = code == 38 ? pen_.fg : pen_.bg;
      const long kind = i + 1 < parts.size() ? value(parts[i + 1]) : -1;
      if (kind == 5 && i + 2 < parts.size() && value(parts[i + 2]) >= 0 && value(parts[i + 2]) < 256) {
        target = Colour{Colour::Kind::palette, static_cast<std::uint32_t>(value(parts[i + 2]))};
        i += 2;
      } else if (kind == 2 && i + 4 < parts.size()) {
        std::uint32_t rgb = 0;
        for (std::size_t k = 2; k <= 4; ++k) {
          const long channel = value(parts[i + k]);
          if (channel < 0 || channel > 255) return "bad RGB channel";
          // The first channel ends up highest: 255, 128, 0 gives 0xFF8000.
          rgb = rgb << 8 | static_cast<std::uint32_t>(channel);
        }
        target = Colour{Colour::Kind::rgb, rgb};
        i += 4;
      } else {
        return "bad extended colour";
      }
    } else {
      return "SGR code " + std::to_string(code) + " the encoder never sends";
    }
  }
  return std::nullopt;
}

// Replaces the whole character that covers column x with spaces in the current pen, so half a wide
// character never remains. Cells that are Unwritten or Erased hold no character and stay as they
// are.
void CompactScreen::eraseCharacterAt(unsigned x, unsigned terminalRow) {
  unsigned start = x;
  while (start > 0 && cell(start, terminalRow).kind == ScreenCell::Kind::RightPart) --start;
  if (cell(start, terminalRow).kind != ScreenCell::Kind::Character) return;
  const unsigned columns = cell(start, terminalRow).columns;
  for (unsigned i = 0; i < columns && start + i < width_; ++i) {
    cell(start + i, terminalRow) = ScreenCell{ScreenCell::Kind::Character, U" ", 1, pen_};
  }
}

std::optional<std::string> CompactScreen::draw(std::u32string text, unsigned columns) {
  if (auto fault = needPosition("text")) return fault;
  if (!penKnown_) return "text before the first reset";
  if (column_ + columns > width_) return "character drawn past the end of its row";
  const unsigned terminalRow = row_ + offset_;
  // Every covered column is cleared first: a narrow character drawn on the right part of a wide
  // one turns the left part into a space.
  for (unsigned i = 0; i < columns; ++i) eraseCharacterAt(column_ + i, terminalRow);
  cell(column_, terminalRow) = ScreenCell{ScreenCell::Kind::Character, std::move(text), columns, pen_};
  for (unsigned i = 1; i < columns; ++i) cell(column_ + i, terminalRow) = ScreenCell{ScreenCell::Kind::RightPart, {}, 0, {}};
  column_ += columns;
  // column_ now equals width_, which is no valid cell, so needPosition() must block its use until
  // a CUP.
  if (column_ == width_) atMargin_ = true;
  if (windows_ && autowrap_ && atMargin_ && row_ + 1 == height_) {
    return "a character in the grid's bottom-right cell with autowrap on (a Windows console scrolls)";
  }
  return std::nullopt;
}

}  // namespace celldelta::fuzz
