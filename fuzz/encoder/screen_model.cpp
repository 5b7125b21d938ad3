/*
 * Replays an encoder's update onto a grid of cells and returns the first fault as text, or nothing
 * when the update is accepted. replay strips the synchronized output brackets, then replayBody
 * splits the rest into escape sequences and characters. Sequences change the cursor, the pen, the
 * open link or autowrap, and draw writes characters into cells with whatever those hold. This
 * state outlives a call, so an update continues where the last one stopped. Text is accepted only
 * once a cursor position and a full SGR reset have been seen. A fault ends the replay at once and
 * keeps the changes made before it.
 */
#include "screen_model.hpp"

#include <charconv>
#include <utility>

#include "../update_text.hpp"

namespace celldelta::fuzz {
namespace {

std::string hex(std::uint32_t value) {
  char text[16];
  // to_chars writes no terminating zero, so its end pointer bounds the string; a 32-bit value
  // needs at most 8 hex digits.
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return "U+" + std::string(text, end);
}

}  // namespace

std::optional<std::string> ScreenModel::replay(std::string_view update) {
  constexpr std::string_view start = "\x1b[?2026h", end = "\x1b[?2026l";
  // A lone reset draws nothing and may come without brackets.
  if (rules_.synchronized && update != "\x1b[0m") {
    if (!update.starts_with(start) || !update.ends_with(end)) return "a drawing update outside synchronized output";
    // The lengths cannot underflow: ESC occurs only at the front of each bracket and the brackets
    // differ, so a text that passes both tests holds them side by side, at least 16 bytes.
    update = update.substr(start.size(), update.size() - start.size() - end.size());
  }
  if (auto fault = replayBody(update)) return fault;
  if (!pen_.link.empty()) return "a link left open at the end of the update";
  if (!autowrap_) return "the update ends with autowrap off";
  return std::nullopt;
}

std::optional<std::string> ScreenModel::privateMode(std::string_view parameters, char final) {
  if (!rules_.windowsConsole) return "a private mode inside an update";
  if (parameters != "7" || (final != 'l' && final != 'h')) return "a private mode other than DECAWM";
  const bool on = final == 'h';
  // Each switch must change the state, so a repeated "off" or "on" is a fault too.
  if (on == autowrap_) return on ? "autowrap turned on while on" : "autowrap turned off while off";
  autowrap_ = on;
  return std::nullopt;
}

std::optional<std::string> ScreenModel::replayBody(std::string_view update) {
  for (std::size_t at = 0; at < update.size();) {
    if (update[at] == '\x1b') {
      std::size_t end = at + 1;
      if (end < update.size() && update[end] == ']') {
        // hyperlink moves the position past its own terminator, hence the bare continue.
        if (auto fault = hyperlink(update, at)) return fault;
        continue;
      }
      // ESC opens an SGR or a cursor position: "[", digits, ";" and ":", then m or H.
      if (end >= update.size() || update[end] != '[') return "ESC that opens no CSI or OSC sequence";
      ++end;
      const bool isPrivate = end < update.size() && update[end] == '?';
      if (isPrivate) ++end;
      while (end < update.size() &&
             (update[end] == ';' || update[end] == ':' || (update[end] >= '0' && update[end] <= '9'))) {
        ++end;
      }
      // The final byte is read below, so it must exist; parameters running to the end of the
      // update are a fault.
      if (end >= update.size()) return "CSI sequence cut off";
      if (isPrivate) {
        // The 3 skips ESC, "[" and "?": in "ESC [ ? 7 l" at 0 the final byte is at 4, which leaves
        // "7".
        if (auto fault = privateMode(update.substr(at + 3, end - at - 3), update[end])) return fault;
        at = end + 1;
        continue;
      }
      const std::string_view parameters = update.substr(at + 2, end - at - 2);
      if (auto fault = sequence(parameters, update[end])) return fault;
      at = end + 1;
      continue;
    }
    // Clusters are tried before single characters, or the first character of one would be drawn
    // alone with its own width.
    if (const KnownCluster* known = clusterAt(update.substr(at))) {
      std::size_t first = at;
      // Decoding advances a copy, since the position must move by the whole cluster and not by its
      // first character.
      const auto ch = decodeUtf8(update, first);
      if (auto fault = draw(*ch, known->columns, known->text)) return fault;
      at += known->text.size();
      // Terminals disagree on the width: the next text needs a cursor position.
      placed_ = false;
      continue;
    }
    const auto ch = decodeUtf8(update, at);
    if (!ch) return "invalid UTF-8 at byte " + std::to_string(at);
    if (isControl(*ch)) return "control character " + hex(*ch) + " in the text";
    if (auto fault = draw(*ch, screenColumns(*ch), {})) return fault;
  }
  return std::nullopt;
}

// The longest match wins, so a cluster that begins with a shorter known one is not cut in two. The
// pointer leads into the rules' own list, null when nothing matches.
const KnownCluster* ScreenModel::clusterAt(std::string_view text) const {
  const KnownCluster* longest = nullptr;
  for (const KnownCluster& known : rules_.clusters) {
    if (text.starts_with(known.text) && (!longest || known.text.size() > longest->text.size())) longest = &known;
  }
  return longest;
}

// "ESC ] 8 ; ; uri ESC \": the URI printable ASCII, an empty one closing the link.
std::optional<std::string> ScreenModel::hyperlink(std::string_view update, std::size_t& at) {
  constexpr std::string_view open = "\x1b]8;;";
  if (update.substr(at, open.size()) != open) return "OSC sequence other than a hyperlink";
  std::size_t end = at + open.size();
  while (end < update.size() && update[end] != '\x1b') {
    // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones.
    const auto byte = static_cast<unsigned char>(update[end]);
    if (byte < 0x21 || byte > 0x7E) return "hyperlink URI with byte " + std::to_string(byte);
    ++end;
  }
  // Both bytes of the terminator are needed; an ESC followed by anything else is refused.
  if (end + 1 >= update.size() || update[end + 1] != '\\') return "hyperlink without its string terminator";
  pen_.link = std::string(update.substr(at + open.size(), end - at - open.size()));
  at = end + 2;
  return std::nullopt;
}

std::optional<std::string> ScreenModel::sequence(std::string_view parameters, char final) {
  if (final == 'm') return graphicRendition(parameters);
  if (final == 'X') return eraseCells(parameters);
  if (final != 'H') return std::string("CSI sequence ending in '") + final + "'";
  std::vector<unsigned> numbers;
  for (std::size_t from = 0;;) {
    // Without another ";" find returns npos, which min turns into the end of the text.
    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
    unsigned value = 0;
    if (to == from) return "cursor position with an empty number";
    const auto parsed = std::from_chars(parameters.data() + from, parameters.data() + to, value);
    // A ":" passes the scan in replayBody but stops from_chars early, so it is refused here, as is
    // a number too large for unsigned.
    if (parsed.ec != std::errc() || parsed.ptr != parameters.data() + to) return "bad CSI number";
    numbers.push_back(value);
    if (to == parameters.size()) break;
    from = to + 1;
  }
  if (numbers.size() != 2) return "cursor position without exactly two numbers";
  // Column 0 would underflow below, while row 0 is valid as a wrapped 65536: with an offset of
  // 65535 it gives 0 + 65536 - 1 - 65535 = 0, the grid's first row.
  if (numbers[0] > 65535 || numbers[1] == 0) return "cursor position out of range";
  // Rows are sent as 16-bit numbers counted from 1 past the row offset.
  const unsigned row = (numbers[0] + 65536 - 1 - rowOffset_) % 65536;
  // A row above the offset wraps to a large number and fails here: row 5 with offset 10 becomes
  // 65530, far past a grid of 24 rows.
  if (row >= height_ || numbers[1] > width_) return "cursor placed outside the grid";
  placed_ = true;
  row_ = row;
  column_ = numbers[1] - 1;
  return std::nullopt;
}

std::optional<std::string> ScreenModel::graphicRendition(std::string_view parameters) {
  // The one sub-parameter form sent: the underline style, "4:2" to "4:5".
  if (parameters.size() == 3 && parameters.substr(0, 2) == "4:" && parameters[2] >= '2' && parameters[2] <= '5') {
    // The styles are stored from 0, so "4:3" sets underline 2 along with the underline bit.
    pen_.attributes |= 1u << 3;
    pen_.underline = static_cast<std::uint8_t>(parameters[2] - '1');
    return std::nullopt;
  }
  std::vector<unsigned> codes;
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
    unsigned value = 0;
    const auto parsed = std::from_chars(parameters.data() + from, parameters.data() + to, value);
    // An empty number is allowed here, unlike in a cursor position, and stays 0: "ESC [ m" is a
    // reset.
    if (to > from && (parsed.ec != std::errc() || parsed.ptr != parameters.data() + to)) return "bad SGR number";
    codes.push_back(value);
    if (to == parameters.size()) break;
    from = to + 1;
  }
  // Only an extended colour may span several codes; "1;31" is refused and must come as two
  // sequences.
  if (codes.size() > 1 && codes[0] != 38 && codes[0] != 48) return "SGR of several codes the encoder never sends";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const unsigned code = codes[i];
    if (code == 0) {
      // The only step that clears attribute bits. The new pen is built, link included, before it
      // replaces the old one.
      pen_ = Pen{.link = std::move(pen_.link)};  // a link is no SGR state
      penKnown_ = true;
    } else if (auto bit = attributeBit(code)) {
      pen_.attributes |= static_cast<std::uint8_t>(1u << *bit);
      // A plain 4 means a single underline, so a style left by an earlier "4:3" must go.
      if (code == 4) pen_.underline = 0;
    } else if (auto fault = colour(codes, i)) {
      return fault;
    }
  }
  return std::nullopt;
}

// One colour from codes[i] on, as the depth may write it.
std::optional<std::string> ScreenModel::colour(const std::vector<unsigned>& codes, std::size_t& i) {
  const unsigned code = codes[i];
  const auto set = [&](bool background, Colour c) -> std::optional<std::string> {
    // Every colour form passes through this check, even the default colour, which the other depths
    // accept.
    if (rules_.depth == ColorDepth::none) return "a colour written where no colour is shown";
    const bool shown = c.kind == Colour::Kind::none || (rules_.depth == ColorDepth::palette16
                                                            ? c.kind == Colour::Kind::system
                                                            : c.kind == Colour::Kind::palette ||
                                                                  (c.kind == Colour::Kind::rgb &&
                                                                   rules_.depth == ColorDepth::truecolor));
    // The form must suit the depth exactly: system colours are refused outside palette16, and RGB
    // is accepted only at truecolor.
    if (!shown) return "SGR " + std::to_string(code) + " writes a colour the depth cannot show";
    (background ? pen_.background : pen_.foreground) = colourCode(c);
    return std::nullopt;
  };
  if (code == 39 || code == 49) return set(code == 49, Colour{});
  if (code >= 30 && code <= 37) return set(false, {Colour::Kind::system, code - 30});
  if (code >= 40 && code <= 47) return set(true, {Colour::Kind::system, code - 40});
  // The bright colours follow the first eight: 90 becomes 8 and 97 becomes 15.
  if (code >= 90 && code <= 97) return set(false, {Colour::Kind::system, code - 90 + 8});
  if (code >= 100 && code <= 107) return set(true, {Colour::Kind::system, code - 100 + 8});
  if ((code == 38 || code == 48) && codes.size() == 3 && codes[1] == 5 && codes[2] <= 255) {
    // Leaves the index on the last code used, so the caller's loop does not read the colour's
    // parameters as codes of their own.
    i += 2;
    return set(code == 48, {Colour::Kind::palette, codes[2]});
  }
  if ((code == 38 || code == 48) && codes.size() == 5 && codes[1] == 2 && codes[2] <= 255 && codes[3] <= 255 &&
      codes[4] <= 255) {
    i += 4;
    // Each part is at most 255, so the value fits in 24 bits below the kind that colourCode adds:
    // 1, 2, 3 gives 0x010203.
    return set(code == 48, {Colour::Kind::rgb, codes[2] << 16 | codes[3] << 8 | codes[4]});
  }
  return "SGR code " + std::to_string(code) + " the encoder never sends";
}

void ScreenModel::eraseCharacterAt(unsigned x, unsigned y) {
  unsigned start = x;
  while (start > 0 && at(start, y).kind == ScreenCell::Kind::RightPart) --start;
  // Cells never written stay Unwritten.
  if (at(start, y).kind != ScreenCell::Kind::Character) return;
  // Copied first, because the loop's first step overwrites this cell with a blank of one column.
  const unsigned columns = at(start, y).columns;
  for (unsigned i = 0; i < columns && start + i < width_; ++i) {
    cell(start + i, y) = ScreenCell{ScreenCell::Kind::Character, U' ', 1, pen_, {}};
  }
}

// "ESC [ n X", sent only before a cluster, whose columns it clears for a
// terminal that draws the cluster narrower: the cursor stays, n blanks in the
// pen's colours, inside the row.
std::optional<std::string> ScreenModel::eraseCells(std::string_view parameters) {
  if (!placed_) return "ECH without a cursor position";
  unsigned n = 0;
  const auto parsed = std::from_chars(parameters.data(), parameters.data() + parameters.size(), n);
  if (parsed.ec != std::errc() || parsed.ptr != parameters.data() + parameters.size() || n < 2) {
    return "ECH without a count of at least 2";
  }
  // Reaching the edge is fine: at column 78 of 80, a count of 2 passes and 3 does not.
  if (column_ + n > width_) return "ECH past the end of its row";
  // Whole characters go first, so one that only partly lies in the range leaves no half outside
  // it.
  for (unsigned i = 0; i < n; ++i) eraseCharacterAt(column_ + i, row_);
  const unsigned end = column_ + n;
  if (end < width_ && at(end, row_).kind == ScreenCell::Kind::RightPart) eraseCharacterAt(end, row_);
  // eraseCharacterAt skips unwritten cells, so this pass makes all n cells blanks.
  for (unsigned i = 0; i < n; ++i) cell(column_ + i, row_) = ScreenCell{ScreenCell::Kind::Character, U' ', 1, pen_, {}};
  return std::nullopt;
}

std::optional<std::string> ScreenModel::draw(char32_t ch, unsigned columns, std::string cluster) {
  if (!placed_) return "text without a cursor position of its own (at the start, or after a cluster)";
  if (!penKnown_) return "text before the first reset";
  if (columns == 0) return "character " + hex(ch) + " of no width in the text";
  if (column_ + columns > width_) return "character " + hex(ch) + " drawn past the end of its row";
  // Must precede the write: drawing over the right half of a wide character would otherwise leave
  // its left half standing.
  for (unsigned i = 0; i < columns; ++i) eraseCharacterAt(column_ + i, row_);
  // The first cell holds the character and its width; the others are only RightPart marks, which
  // eraseCharacterAt follows back to it.
  cell(column_, row_) = ScreenCell{ScreenCell::Kind::Character, ch, columns, pen_, std::move(cluster)};
  ScreenCell rightPart;
  rightPart.kind = ScreenCell::Kind::RightPart;
  for (unsigned i = 1; i < columns; ++i) cell(column_ + i, row_) = rightPart;
  // After the last cell the column equals the width, so more text is a fault until the cursor is
  // placed again.
  column_ += columns;
  // Such a character therefore has to be drawn with autowrap off, which replay wants on again by
  // the end of the update.
  if (rules_.windowsConsole && autowrap_ && column_ == width_ && row_ + 1 == height_) {
    return "a character in the grid's bottom-right cell with autowrap on (a Windows console scrolls)";
  }
  return std::nullopt;
}

}  // namespace celldelta::fuzz
