#pragma once
// Terminal attributes as the C library sees them, used as an independent
// judge of what raw mode must install (the C library's own cfmakeraw).
#include <termios.h>

#include <cstring>
#include <string>

namespace terminal_test {

inline termios libcAttributes(int fd) {
  termios t;
  std::memset(&t, 0, sizeof t);
  ::tcgetattr(fd, &t);
  return t;
}

inline termios libcRaw(termios t) {
  ::cfmakeraw(&t);  // also sets VMIN 1 and VTIME 0
  return t;
}

// Attributes with bits of every family set, both those raw mode clears and
// others it has to leave alone, and control characters off their defaults.
inline bool makeCooked(int fd) {
  termios t = libcAttributes(fd);
  t.c_iflag |= IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IUTF8;
  t.c_oflag |= OPOST | ONLCR | OCRNL;
  t.c_lflag |= ECHO | ECHONL | ICANON | ISIG | IEXTEN | ECHOCTL | NOFLSH;
  t.c_cc[VMIN] = 4;
  t.c_cc[VTIME] = 9;
  t.c_cc[VINTR] = 7;
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// Empty when equal, else which fields differ.
inline std::string differences(const termios& want, const termios& got) {
  std::string out;
  auto field = [&](const char* name, unsigned long a, unsigned long b) {
    if (a != b) {
      out += std::string(name) + " want " + std::to_string(a) + " got " + std::to_string(b) + "; ";
    }
  };
  field("c_iflag", want.c_iflag, got.c_iflag);
  field("c_oflag", want.c_oflag, got.c_oflag);
  field("c_cflag", want.c_cflag, got.c_cflag);
  field("c_lflag", want.c_lflag, got.c_lflag);
  field("c_line", want.c_line, got.c_line);
  for (int i = 0; i < NCCS; ++i) {
    field(("c_cc[" + std::to_string(i) + "]").c_str(), want.c_cc[i], got.c_cc[i]);
  }
  field("ispeed", ::cfgetispeed(&want), ::cfgetispeed(&got));
  field("ospeed", ::cfgetospeed(&want), ::cfgetospeed(&got));
  return out;
}

}  // namespace terminal_test
