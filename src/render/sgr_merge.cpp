#include "render/sgr_merge.hpp"

#include <charconv>
#include <cstring>

namespace celldelta::sgr {
namespace {

// Attribute bit n is SGR kOn[n]; kOff[n] switches it off again. 22 is the
// one code for both bold and faint.
constexpr char kOn[8] = {'1', '2', '3', '4', '5', '7', '8', '9'};
constexpr std::uint8_t kOff[8] = {22, 22, 23, 24, 25, 27, 28, 29};
constexpr std::uint8_t kBoldOrFaint = 0b11;

// The parameters of one sequence, collected before "\e[" and "m" go round them.
class Parameters {
 public:
  void number(std::uint32_t value) {
    separate();
    end_ = std::to_chars(end_, end_ + 10, value).ptr;
  }
  void text(const char* part, std::size_t size) {
    separate();
    std::memcpy(end_, part, size);
    end_ += size;
  }
  std::size_t size() const { return static_cast<std::size_t>(end_ - bytes_); }
  char* putSequence(char* out) const {
    *out++ = '\x1b';
    *out++ = '[';
    std::memcpy(out, bytes_, size());
    out += size();
    *out++ = 'm';
    return out;
  }

 private:
  void separate() {
    if (end_ != bytes_) *end_++ = ';';
  }
  char bytes_[kMaxChangeBytes];
  char* end_ = bytes_;
};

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
    case Colour::Kind::palette:
      p.number(background ? 48 : 38);
      p.number(5);
      p.number(colour.value);
      return;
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
  p.number(0);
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

}  // namespace

char* putChange(char* out, const CellStyle& from, bool fromKnown, const CellStyle& to) {
  if (fromKnown && sameOutput(from, to)) return out;
  Parameters reset;
  fromReset(reset, to);
  if (!fromKnown) return reset.putSequence(out);
  Parameters step;
  fromStyle(step, from, to);
  return (step.size() < reset.size() ? step : reset).putSequence(out);
}

}  // namespace celldelta::sgr
