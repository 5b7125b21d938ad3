#include "screen_model.hpp"

#include <charconv>

namespace celldelta::fuzz {
namespace {

// The bit of each SGR attribute code in the style word's attribute byte.
std::optional<unsigned> attributeBit(unsigned code) {
  switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return std::nullopt;
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  char32_t ch;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    ch = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    ch = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    ch = ch << 6 | (byte(at + i) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  at += length;
  return ch;
}

bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

std::string hex(std::uint32_t value) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return "U+" + std::string(text, end);
}

}  // namespace

std::optional<std::string> ScreenModel::replay(std::string_view update) {
  for (std::size_t at = 0; at < update.size();) {
    if (update[at] == '\x1b') {
      // ESC opens an SGR or a cursor position: "[", digits and ";", then m or H.
      std::size_t end = at + 1;
      if (end >= update.size() || update[end] != '[') return "ESC that opens no CSI sequence";
      ++end;
      while (end < update.size() && (update[end] == ';' || (update[end] >= '0' && update[end] <= '9'))) ++end;
      if (end >= update.size()) return "CSI sequence cut off";
      const std::string_view parameters = update.substr(at + 2, end - at - 2);
      if (auto fault = sequence(parameters, update[end])) return fault;
      at = end + 1;
      continue;
    }
    const auto ch = decodeUtf8(update, at);
    if (!ch) return "invalid UTF-8 at byte " + std::to_string(at);
    if (isControl(*ch)) return "control character " + hex(*ch) + " in the text";
    if (auto fault = draw(*ch)) return fault;
  }
  return std::nullopt;
}

std::optional<std::string> ScreenModel::sequence(std::string_view parameters, char final) {
  std::vector<unsigned> numbers;
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
    unsigned value = 0;
    if (to > from) {
      const auto parsed = std::from_chars(parameters.data() + from, parameters.data() + to, value);
      if (parsed.ec != std::errc() || parsed.ptr != parameters.data() + to) return "bad CSI number";
    } else if (final == 'H') {
      return "cursor position with an empty number";
    }
    numbers.push_back(value);
    if (to == parameters.size()) break;
    from = to + 1;
  }
  if (final == 'm') return graphicRendition(numbers);
  if (final != 'H') return std::string("CSI sequence ending in '") + final + "'";
  if (numbers.size() != 2) return "cursor position without exactly two numbers";
  if (numbers[0] > 65535 || numbers[1] == 0) return "cursor position out of range";
  // Rows are sent as 16-bit numbers counted from 1 past the row offset.
  const unsigned row = (numbers[0] + 65536 - 1 - rowOffset_) % 65536;
  if (row >= height_ || numbers[1] > width_) return "cursor placed outside the grid";
  placed_ = true;
  row_ = row;
  column_ = numbers[1] - 1;
  return std::nullopt;
}

std::optional<std::string> ScreenModel::graphicRendition(const std::vector<unsigned>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const unsigned code = codes[i];
    if (code == 0) {
      pen_ = Pen{};
      penKnown_ = true;
    } else if (auto bit = attributeBit(code)) {
      pen_.attributes |= static_cast<std::uint8_t>(1u << *bit);
    } else if (code == 39) {
      pen_.foreground = 255;
    } else if (code == 49) {
      pen_.background = 255;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5 &&
               codes[i + 2] < 255) {
      (code == 38 ? pen_.foreground : pen_.background) = static_cast<std::uint8_t>(codes[i + 2]);
      i += 2;
    } else {
      return "SGR code " + std::to_string(code) + " the encoder never sends";
    }
  }
  return std::nullopt;
}

void ScreenModel::eraseCharacterAt(unsigned x, unsigned y) {
  unsigned start = x;
  while (start > 0 && at(start, y).kind == ScreenCell::Kind::RightPart) --start;
  if (at(start, y).kind != ScreenCell::Kind::Character) return;
  const unsigned columns = at(start, y).columns;
  for (unsigned i = 0; i < columns && start + i < width_; ++i) {
    cell(start + i, y) = ScreenCell{ScreenCell::Kind::Character, U' ', 1, pen_};
  }
}

std::optional<std::string> ScreenModel::draw(char32_t ch) {
  if (!placed_) return "text before the first cursor position";
  if (!penKnown_) return "text before the first reset";
  const unsigned columns = screenColumns(ch);
  if (columns == 0) return "character " + hex(ch) + " of no width in the text";
  if (column_ + columns > width_) return "character " + hex(ch) + " drawn past the end of its row";
  for (unsigned i = 0; i < columns; ++i) eraseCharacterAt(column_ + i, row_);
  cell(column_, row_) = ScreenCell{ScreenCell::Kind::Character, ch, columns, pen_};
  ScreenCell rightPart;
  rightPart.kind = ScreenCell::Kind::RightPart;
  for (unsigned i = 1; i < columns; ++i) cell(column_ + i, row_) = rightPart;
  column_ += columns;
  return std::nullopt;
}

}  // namespace celldelta::fuzz
