'use strict';
// The cells a screen model draws on: rows of an rgb-layout CellBuffer.
// A tall surface is the main screen of a terminal tall enough for the whole
// frame: rows are numbered from the first row of the app's output and it
// grows downwards as the app goes there; rows far above what it must keep
// are dropped to bound memory. A fixed surface is the alternate screen: a
// line feed at its bottom scrolls it.

const WORDS = 4;
const SPACE = 0x20;
const WIDE_CONTINUATION = 0x110000;
// Rows kept above the cursor at most, committed or not, so that a flood of
// line feeds in one write cannot take unbounded memory.
const MAX_ROWS_ABOVE = 4096;

class Surface {
  // createBuffer(width, height) gives an rgb CellBuffer of that size.
  constructor(createBuffer, width, rows, tall) {
    this.createBuffer = createBuffer;
    this.width = width;
    this.rows = rows;
    this.tall = tall;
    this.base = 0; // the row number of buffer row 0
    this.floor = 0; // rows below this number may be dropped
    this.beforeDrop = () => {}; // called before rows are dropped
    // The background of the rows the app has not reached yet: a terminal
    // erasing below the cursor erases them too.
    this.fillBg = 0;
    // Room for a frame as tall as the screen redrawn below itself.
    this.buffer = createBuffer(width, tall ? Math.max(64, 4 * rows) : rows);
    this.blankRows(0, this.buffer.height, 0);
  }

  get cells() {
    return this.buffer.cells;
  }

  // The first row number still held.
  get first() {
    return this.base;
  }

  // The buffer row of row number r, growing a tall surface to hold it.
  at(r) {
    if (!this.tall) return r;
    const needed = r - this.base + 1;
    if (needed > this.buffer.height) this.make(needed, r);
    return r - this.base;
  }

  // Whether row r is held (without growing).
  holds(r) {
    return r >= this.base && r - this.base < this.buffer.height;
  }

  // The cells of rows [from, to), which are all held, as one view.
  view(from, to) {
    const stride = WORDS * this.width;
    const end = this.at(to - 1) + 1;
    return this.buffer.cells.subarray((end - (to - from)) * stride, end * stride);
  }

  make(needed, r) {
    const drop = Math.min(Math.max(this.floor, r - MAX_ROWS_ABOVE) - this.base, this.buffer.height);
    // Rows may be dropped below the floor, and any row too far above r.
    if (drop > 0) {
      this.beforeDrop();
      const stride = WORDS * this.width;
      const cells = this.buffer.cells;
      cells.copyWithin(0, drop * stride);
      this.blankRows(this.buffer.height - drop, this.buffer.height, this.fillBg);
      this.base += drop;
      needed -= drop;
    }
    if (needed > this.buffer.height) this.regrow(this.width, Math.max(needed, 2 * this.buffer.height));
  }

  regrow(width, height) {
    const old = this.buffer;
    const oldWidth = this.width;
    const keep = Math.min(width, oldWidth);
    const next = this.createBuffer(width, height);
    this.width = width;
    this.buffer = next;
    // A new buffer comes blank on the default background.
    if (this.fillBg !== 0) this.blankRows(0, height, this.fillBg);
    for (let y = 0; y < Math.min(height, old.height); y++) {
      next.cells.set(old.cells.subarray(WORDS * y * oldWidth, WORDS * (y * oldWidth + keep)), WORDS * y * width);
      // A wide character cut by a narrower edge goes whole.
      if (keep < oldWidth && keep > 0 && old.cells[WORDS * (y * oldWidth + keep)] === WIDE_CONTINUATION) {
        this.erase(y, keep - 1, keep, 0);
      }
    }
  }

  // New sizes: the width cuts or widens every row; a fixed surface takes the
  // new number of rows, keeping its top rows.
  resize(width, rows) {
    this.rows = rows;
    this.regrow(width, this.tall ? Math.max(this.buffer.height, 2 * rows) : rows);
  }

  // Rows [from, to) of the buffer as blank cells on background bg, a row
  // copied at a time.
  blankRows(from, to, bg) {
    const cells = this.buffer.cells;
    const stride = WORDS * this.width;
    if (stride === 0) return;
    const blank = this.blankRow(bg);
    for (let y = from; y < to; y++) cells.set(blank, y * stride);
  }

  // Columns [from, to) of buffer row y erased on background bg, as a
  // terminal erases: a wide character cut at either edge goes whole.
  erase(y, from, to, bg) {
    const width = this.width;
    from = Math.max(0, from);
    to = Math.min(width, to);
    if (from >= to) return;
    const cells = this.buffer.cells;
    const row = WORDS * y * width;
    if (from === 0 && to === width) {
      // A whole row: one copy of a blank row (erasing the frame is what
      // every frame of some apps begins with).
      cells.set(this.blankRow(bg), row);
      return;
    }
    if (cells[row + WORDS * from] === WIDE_CONTINUATION) from = Math.max(0, from - 1);
    while (to < width && cells[row + WORDS * to] === WIDE_CONTINUATION) to++;
    for (let p = row + WORDS * from; p < row + WORDS * to; p += WORDS) {
      cells[p] = SPACE;
      cells[p + 1] = 0;
      cells[p + 2] = 0;
      cells[p + 3] = bg;
    }
  }

  // Rows from row number r on, which the app has not reached, erased on
  // background bg, as those that it reaches later will be.
  fillFrom(r, bg) {
    if (bg === this.fillBg) return;
    this.fillBg = bg;
    this.blankRows(Math.max(0, r - this.base), this.buffer.height, bg);
  }

  // A row of blank cells on background bg, kept for the next erase.
  blankRow(bg) {
    if (this.blank === undefined || this.blank.length !== WORDS * this.width || this.blank[3] !== bg) {
      this.blank = new Uint32Array(WORDS * this.width);
      for (let p = 0; p < this.blank.length; p += WORDS) {
        this.blank[p] = SPACE;
        this.blank[p + 3] = bg;
      }
    }
    return this.blank;
  }

  // A fixed surface moved up one row, a blank row on bg at the bottom.
  scrollUp(bg) {
    const stride = WORDS * this.width;
    this.buffer.cells.copyWithin(0, stride, this.rows * stride);
    this.blankRows(this.rows - 1, this.rows, bg);
  }

  // Rows [r, r + n) of a tall surface taken out, the rows below moving up
  // to row number end (the rows after it are blank already).
  deleteRows(r, n, end) {
    const from = Math.max(0, r - this.base);
    const stride = WORDS * this.width;
    const height = Math.min(this.buffer.height, Math.max(from, end - this.base));
    n = Math.min(n, height - from);
    this.buffer.cells.copyWithin(from * stride, (from + n) * stride, height * stride);
    this.blankRows(height - n, height, this.fillBg);
  }

  // Whether rows a and b (row numbers, both held) hold the same cells.
  sameRows(a, b) {
    const stride = WORDS * this.width;
    const cells = this.buffer.cells;
    const p = (a - this.base) * stride;
    const q = (b - this.base) * stride;
    for (let i = 0; i < stride; i++) if (cells[p + i] !== cells[q + i]) return false;
    return true;
  }

  // Whether row y of the buffer is all blank cells in default colours.
  isBlank(y) {
    const cells = this.buffer.cells;
    const stride = WORDS * this.width;
    for (let p = y * stride; p < (y + 1) * stride; p += WORDS) {
      if (cells[p] !== SPACE || cells[p + 1] !== 0 || cells[p + 3] !== 0) return false;
    }
    return true;
  }
}

module.exports = { Surface, WORDS, SPACE, WIDE_CONTINUATION };
