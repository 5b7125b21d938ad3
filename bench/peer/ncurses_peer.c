/* The ncurses peer of the byte benchmark: draws the same frames as the
 * module and reports how many bytes ncurses sends for each.
 *
 *   ncurses_peer <frames file>
 *
 * The frames file holds three little-endian 32-bit words (width, height,
 * frame count) and then the frames in the module's basic layout (code point
 * word, style word per cell). Each frame is put into a window cell by cell,
 * then touchwin + wnoutrefresh + doupdate send it to a temporary file, whose
 * growth is the frame's bytes. Prints one count per line on standard output.
 * Needs a terminfo entry for xterm-256color. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <locale.h>
#include <ncursesw/curses.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#define WIDE_CONTINUATION 0x110000u

static uint32_t *readFrames(const char *path, uint32_t header[3]) {
  FILE *in = fopen(path, "rb");
  if (!in || fread(header, 4, 3, in) != 3) {
    fprintf(stderr, "ncurses_peer: cannot read %s\n", path);
    exit(2);
  }
  const size_t words = (size_t)header[0] * header[1] * 2 * header[2];
  uint32_t *frames = malloc(words * 4);
  if (!frames || fread(frames, 4, words, in) != words) {
    fprintf(stderr, "ncurses_peer: %s is too short\n", path);
    exit(2);
  }
  fclose(in);
  return frames;
}

static attr_t attributesOf(uint32_t style) {
  const uint32_t bits = style >> 16 & 0xFF;
  attr_t a = 0;
  if (bits & 1) a |= A_BOLD;
  if (bits & 2) a |= A_DIM;
  if (bits & 4) a |= A_ITALIC;
  if (bits & 8) a |= A_UNDERLINE;
  if (bits & 16) a |= A_BLINK;
  if (bits & 32) a |= A_REVERSE;
  if (bits & 64) a |= A_INVIS;
  return a; /* curses has no crossed-out attribute */
}

static int colourOf(uint32_t byte) { return byte == 255 ? -1 : (int)byte; }

static void putFrame(WINDOW *win, const uint32_t *cells, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t cp = cells[2 * (y * width + x)];
      const uint32_t style = cells[2 * (y * width + x) + 1];
      if (cp == WIDE_CONTINUATION) continue;
      wchar_t text[2] = {(cp >= 0x20 && cp < 0x110000 && cp != 0x7F) ? (wchar_t)cp : L' ', 0};
      int pair = alloc_pair(colourOf(style & 0xFF), colourOf(style >> 8 & 0xFF));
      if (pair < 0) pair = 0;
      cchar_t cell;
      setcchar(&cell, text, attributesOf(style), 0, &pair);
      mvwadd_wch(win, y, x, &cell);
    }
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: ncurses_peer <frames file>\n");
    return 2;
  }
  uint32_t header[3];
  uint32_t *frames = readFrames(argv[1], header);
  const int width = (int)header[0], height = (int)header[1];
  setlocale(LC_ALL, "C.UTF-8");
  FILE *out = tmpfile();
  FILE *in = fopen("/dev/null", "r");
  SCREEN *screen = newterm("xterm-256color", out, in);
  if (!screen) {
    fprintf(stderr, "ncurses_peer: no terminfo entry for xterm-256color\n");
    return 2;
  }
  resizeterm(height, width);
  start_color();
  use_default_colors();
  WINDOW *win = newwin(height, width, 0, 0);
  /* Line insertion and deletion (scrolling) where the terminal has them. */
  idlok(win, TRUE);
  idcok(win, TRUE);
  fflush(out);
  long before = ftell(out);
  for (uint32_t f = 0; f < header[2]; ++f) {
    putFrame(win, frames + (size_t)f * width * height * 2, width, height);
    touchwin(win);
    wnoutrefresh(win);
    doupdate();
    fflush(out);
    const long after = ftell(out);
    printf("%ld\n", after - before);
    before = after;
  }
  endwin();
  delscreen(screen);
  return 0;
}
