#include "render/sgr_merge.hpp"

#include <array>
#include <cstring>

namespace celldelta::sgr {
namespace {

// Attribute bit n is SGR kOn[n]; kOff[n] switches it off again. 22 is the
// one code for both bold and faint.
constexpr char kOn[8] = {'1', '2', '3', '4', '5', '7', '8', '9'};
constexpr std::uint8_t kOff[8] = {22, 22, 23, 24, 25, 27, 28, 29};
constexpr std::uint8_t kBoldOrFaint = 0b11;

// Every number an SGR parameter takes is below 256: three digits at most,
// kept as one 4-byte copy each with the count in the last byte.
struct Digits {
  char text[3];
  std::uint8_t size;
};

constexpr std::array<Digits, 256> digitTable() {
  std::array<Digits, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    char* p = table[n].text;
    if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
    *p++ = static_cast<char>('0' + n % 10);
    table[n].size = static_cast<std::uint8_t>(p - table[n].text);
  }
  return table;
}

constexpr auto kDigits = digitTable();

// "38;5;n" and "48;5;n" for every palette index, as one copy each.
struct PaletteParameter {
  char text[12];
  std::uint8_t size;
};

constexpr std::array<PaletteParameter, 256> paletteTable(char selector) {
  std::array<PaletteParameter, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    char* p = table[n].text;
    for (const char c : {selector, '8', ';', '5', ';'}) *p++ = c;
    for (std::uint8_t d = 0; d < kDigits[n].size; ++d) *p++ = kDigits[n].text[d];
    table[n].size = static_cast<std::uint8_t>(p - table[n].text);
  }
  return table;
}

// The parameters of every attribute set switched on ("1;3;4") and off
// ("22;23;24"; 22 stands for bold and faint together), as one copy each.
struct SetParameter {
  char text[24];
  std::uint8_t size;
};

constexpr std::array<SetParameter, 256> attributeSetTable(bool on) {
  constexpr char kOnCodes[8] = {'1', '2', '3', '4', '5', '7', '8', '9'};
  constexpr char kOffCodes[8] = {'2', '2', '3', '4', '5', '7', '8', '9'};  // after "2"
  std::array<SetParameter, 256> table{};
  for (unsigned set = 0; set < 256; ++set) {
    char* p = table[set].text;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (!(set & (1u << bit)) || (!on && bit == 1 && (set & 1u))) continue;
      if (p != table[set].text) *p++ = ';';
      if (!on) *p++ = '2';
      *p++ = on ? kOnCodes[bit] : kOffCodes[bit];
    }
    table[set].size = static_cast<std::uint8_t>(p - table[set].text);
  }
  return table;
}

constexpr auto kAttributesOn = attributeSetTable(true);
constexpr auto kAttributesOff = attributeSetTable(false);

constexpr auto kForegroundPalette = paletteTable('3');
constexpr auto kBackgroundPalette = paletteTable('4');

// One sequence written in place: "\e[" at once, the parameters as they come,
// "m" at the end.
class Parameters {
 public:
  explicit Parameters(char* at) : start_(at + 2), end_(at + 2) {
    at[0] = '\x1b';
    at[1] = '[';
  }
  void number(std::uint32_t value) {
    separate();
    const Digits& d = kDigits[value & 0xFF];
    std::memcpy(end_, &d, sizeof d);
    end_ += d.size;
  }
  // A parameter of a few bytes from a table, copied whole.
  template <std::size_t N>
  void slot(const char (&part)[N], std::size_t size) {
    separate();
    std::memcpy(end_, part, N);
    end_ += size;
  }
  // An attribute set from its table; nothing for the empty set.
  void set(const SetParameter& parameter) {
    if (parameter.size != 0) slot(parameter.text, parameter.size);
  }
  void text(const char* part, std::size_t size) {
    separate();
    std::memcpy(end_, part, size);
    end_ += size;
  }
  // The reset, SGR 0, as an empty parameter: "\e[m" alone, "\e[;1m" with others.
  void reset() { any_ = true; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - start_) + 3; }
  char* begin() const { return start_ - 2; }
  char* finish() {
    *end_++ = 'm';
    return end_;
  }

 private:
  void separate() {
    if (any_) *end_++ = ';';
    any_ = true;
  }
  char* start_;
  char* end_;
  bool any_ = false;
};

// The step written at out, the reset after it; the reset moved over the
// step when it is the shorter.
char* shorter(char* out, Parameters& step, Parameters& reset) {
  if (step.size() <= reset.size()) return step.finish();
  const std::size_t size = reset.size();
  reset.finish();
  std::memmove(out, reset.begin(), size);
  return out + size;
}

void addAttribute(Parameters& p, unsigned bit, Underline underline) {
  if (bit == 3 && underline != Underline::single) {
    const char styled[3] = {'4', ':', static_cast<char>('1' + static_cast<unsigned>(underline))};
    p.text(styled, sizeof styled);
    return;
  }
  p.text(&kOn[bit], 1);
}

void addColour(Parameters& p, const Colour& colour, bool background) {
  switch (colour.kind) {
    case Colour::Kind::none:
      p.number(background ? 49 : 39);
      return;
    case Colour::Kind::system: {
      const std::uint32_t base = colour.value < 8 ? 30 : 90 - 8;
      p.number(base + (colour.value & 15) + (background ? 10 : 0));
      return;
    }
    case Colour::Kind::palette: {
      const PaletteParameter& slot = (background ? kBackgroundPalette : kForegroundPalette)[colour.value & 0xFF];
      p.slot(slot.text, slot.size);
      return;
    }
    case Colour::Kind::rgb:
      p.number(background ? 48 : 38);
      p.number(2);
      p.number(colour.value >> 16);
      p.number((colour.value >> 8) & 0xFF);
      p.number(colour.value & 0xFF);
      return;
  }
}

void addAttributes(Parameters& p, std::uint8_t set, Underline underline) {
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (set & (1u << bit)) addAttribute(p, bit, underline);
  }
}

// Everything `to` has, after a reset.
void fromReset(Parameters& p, const CellStyle& to) {
  p.reset();
  addAttributes(p, to.attributes, to.underline);
  if (to.fg.kind != Colour::Kind::none) addColour(p, to.fg, false);
  if (to.bg.kind != Colour::Kind::none) addColour(p, to.bg, true);
}

// Only what differs: attributes switched off one by one (22 takes bold and
// faint together, so one of them that stays is sent again), then the ones
// switched on, a new underline style, and the colours that changed.
void fromStyle(Parameters& p, const CellStyle& from, const CellStyle& to) {
  const std::uint8_t off = from.attributes & ~to.attributes;
  std::uint8_t on = to.attributes & ~from.attributes;
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (!(off & (1u << bit))) continue;
    if (bit == 1 && (off & 1u)) continue;  // 22 went out for bold already
    p.number(kOff[bit]);
    if (bit < 2) on |= to.attributes & kBoldOrFaint;
  }
  const bool underlineStays = (from.attributes & to.attributes & kUnderlineBit) != 0;
  if (underlineStays && from.underline != to.underline) on |= kUnderlineBit;
  addAttributes(p, on, to.underline);
  if (from.fg != to.fg) addColour(p, to.fg, false);
  if (from.bg != to.bg) addColour(p, to.bg, true);
}

bool sameOutput(const CellStyle& a, const CellStyle& b) {
  if (a.attributes != b.attributes || a.fg != b.fg || a.bg != b.bg) return false;
  return !(a.attributes & kUnderlineBit) || a.underline == b.underline;
}

// The parameters of a basic-layout change, written straight at p: table
// copies, each preceded by ';' but the first.
struct BasicWriter {
  char* p;
  bool any;

  template <std::size_t N>
  inline void slot(const char (&part)[N], std::size_t size) {
    *p = ';';
    p += any;
    any = true;
    std::memcpy(p, part, N);
    p += size;
  }
  inline void attributes(const SetParameter& set) {
    if (set.size != 0) slot(set.text, set.size);
  }
  inline void colour(std::uint32_t byte, bool background) {
    if (byte == 255) {
      slot(background ? "49" : "39", 2);
      return;
    }
    const PaletteParameter& c = (background ? kBackgroundPalette : kForegroundPalette)[byte];
    slot(c.text, c.size);
  }
};

// "\e[" then the reset (an empty parameter) and everything `to` has.
inline char* basicFromReset(char* out, std::uint32_t to) {
  out[0] = '\x1b';
  out[1] = '[';
  BasicWriter w{out + 2, true};
  w.attributes(kAttributesOn[to >> 16 & 0xFF]);
  if ((to & 0xFF) != 255) w.colour(to & 0xFF, false);
  if ((to >> 8 & 0xFF) != 255) w.colour(to >> 8 & 0xFF, true);
  *w.p++ = 'm';
  return w.p;
}

// The size of basicFromReset's sequence, from the table sizes alone.
inline std::size_t basicResetSize(std::uint32_t to) {
  const auto slot = [](std::size_t size) { return size != 0 ? 1 + size : 0; };
  const std::uint32_t fg = to & 0xFF, bg = to >> 8 & 0xFF;
  return 3 + slot(kAttributesOn[to >> 16 & 0xFF].size) + (fg != 255 ? 1 + kForegroundPalette[fg].size : 0) +
         (bg != 255 ? 1 + kBackgroundPalette[bg].size : 0);
}

}  // namespace

char* putBasicChange(char* out, std::uint32_t from, bool fromKnown, std::uint32_t to) {
  if (!fromKnown) return basicFromReset(out, to);
  if (from == to) return out;
  const auto toAttributes = static_cast<std::uint8_t>(to >> 16);
  const auto fromAttributes = static_cast<std::uint8_t>(from >> 16);
  const std::uint32_t fromFg = from & 0xFF, fromBg = from >> 8 & 0xFF;
  const std::uint32_t toFg = to & 0xFF, toBg = to >> 8 & 0xFF;
  const std::uint8_t off = fromAttributes & ~toAttributes;
  std::uint8_t on = toAttributes & ~fromAttributes;
  out[0] = '\x1b';
  out[1] = '[';
  BasicWriter w{out + 2, false};
  w.attributes(kAttributesOff[off]);
  if (off & kBoldOrFaint) on |= toAttributes & kBoldOrFaint;
  w.attributes(kAttributesOn[on]);
  if (fromFg != toFg) w.colour(toFg, false);
  if (fromBg != toBg) w.colour(toBg, true);
  *w.p++ = 'm';
  // As in putChange: with nothing switched off or back to the default,
  // the step is the shorter.
  const bool toDefault = (fromFg != toFg && toFg == 255) || (fromBg != toBg && toBg == 255);
  if (off == 0 && !toDefault) return w.p;
  // The reset is measured before it is written: writing it aside and copying
  // it over the step would make the copy wait for the bytes just stored.
  if (static_cast<std::size_t>(w.p - out) <= basicResetSize(to)) return w.p;
  return basicFromReset(out, to);
}

char* putChange(char* out, const CellStyle& from, bool fromKnown, const CellStyle& to) {
  if (fromKnown && sameOutput(from, to)) return out;
  if (fromKnown) {
    Parameters step(out);
    fromStyle(step, from, to);
    // With nothing switched off or back to the default, every parameter of
    // the step is also one of the reset's, which has "0" besides.
    const bool underlineChange = (from.attributes & to.attributes & kUnderlineBit) && from.underline != to.underline;
    const bool toDefault = (from.fg != to.fg && to.fg.kind == Colour::Kind::none) ||
                           (from.bg != to.bg && to.bg.kind == Colour::Kind::none);
    if ((from.attributes & ~to.attributes) == 0 && !underlineChange && !toDefault) return step.finish();
    Parameters reset(out + kMaxChangeBytes + 16);
    fromReset(reset, to);
    return shorter(out, step, reset);
  }
  Parameters reset(out);
  fromReset(reset, to);
  return reset.finish();
}

}  // namespace celldelta::sgr
