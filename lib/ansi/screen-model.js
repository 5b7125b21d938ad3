'use strict';
// What a terminal would show for everything an app writes: the main screen
// as a canvas as tall as the app's frame, the alternate screen, the cursor
// and the pen. It understands what string-frame frameworks send (text with
// SGR and OSC 8, cursor moves, erasing, autowrap, the alternate screen,
// synchronized updates); sequences that change no cell and are safe queue up
// to be passed through; everything else is dropped and counted, never
// written raw.
const { Kind, found, scanSequence, beginsString, ESC, CAN, SUB, BACKSLASH } = require('./escapes.js');
const { applySgr, withLink, LINK } = require('./sgr.js');
const { isLink, linkId } = require('./links.js');
const { Surface, WORDS, SPACE, WIDE_CONTINUATION } = require('./surface.js');
const { textWidth } = require('../cells/index.js');
const { snapshot, sameState, restore, commonPrefix, lastCheckpoint } = require('./frame-replay.js');

const BEL = 0x07;
const BS = 0x08;
const HT = 0x09;
const LF = 0x0a;
const FF = 0x0c;
const CR = 0x0d;
const DEL = 0x7f;
const TAB_STOP = 8;
// An unfinished sequence longer than this is dropped rather than held.
const MAX_PENDING = 1 << 20;
// A string (OSC, DCS, APC, PM, SOS) longer than this is dropped as it comes
// in, and what follows is text again.
const MAX_STRING = 1 << 16;
const MAX_JUMP = 1000;
// A frame longer than this is not kept for the next one to resume in.
const MAX_KEPT_FRAME = 1 << 22;

const params = new Int32Array(16);
let paramCount = 0;

// Numeric parameters of text[start, end) into params; an empty one is 0.
function readNumbers(text, start, end) {
  paramCount = 0;
  let value = 0;
  for (let i = start; i < end; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) value = Math.min(value * 10 + c - 0x30, 0xffff);
    else if (c === 0x3b || c === 0x3a) {
      if (paramCount < params.length) params[paramCount++] = value;
      value = 0;
    }
  }
  if (paramCount < params.length) params[paramCount++] = value;
}

// Parameter k, with 0 or absent read as fallback (cursor counts).
const count = (k, fallback = 1) => (k < paramCount && params[k] !== 0 ? params[k] : fallback);

// Modes the model follows, and modes passed through as they are.
const MODE_CURSOR = 25;
const MODE_AUTOWRAP = 7;
const MODE_SYNC = 2026;
const ALT_MODES = new Set([47, 1047, 1049]);
const PASSED_MODES = new Set([1000, 1001, 1002, 1003, 1004, 1005, 1006, 1015, 2004]);
// Strings passed through as they are, once checked: titles, progress,
// notifications and shell-integration marks, printable and bounded.
const PASSED_OSC = /^(?:[02];.*|9;4;[0-4](?:;\d{1,3})?|9;(?!4;).*|777;notify;.*|99;.*|133;[A-D](?:;.*)?)$/s;
const MAX_PASSED_STRING = 4096;

const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
// Text is segmented a window at a time: iterating the segments of one long
// string costs more per segment the longer the string is.
const SEGMENT_WINDOW = 256;

// The grapheme clusters of text, in order. The last cluster of a window may
// go on past it, so the next window starts where that cluster starts.
function* graphemes(text) {
  let i = 0;
  while (i < text.length) {
    const end = i + SEGMENT_WINDOW;
    if (end >= text.length) {
      for (const { segment } of segmenter.segment(text.slice(i))) yield segment;
      return;
    }
    let last = '';
    let lastIndex = 0;
    for (const { segment, index } of segmenter.segment(text.slice(i, end))) {
      if (index > 0) yield last;
      last = segment;
      lastIndex = index;
    }
    // One cluster as long as the window (hundreds of marks) is cut there.
    if (lastIndex === 0) {
      yield last;
      i = end;
    } else {
      i += lastIndex;
    }
  }
}

class ScreenModel {
  // createBuffer(width, height, screen): an rgb CellBuffer for the 'main' or
  // the 'alt' screen; onSyncEnd(): called when a synchronized update ends,
  // while the model holds exactly that frame.
  constructor({ width, rows, createBuffer, onSyncEnd = () => {}, clipboard = false }) {
    this.width = width;
    this.clipboard = clipboard;
    // Shell-integration marks not yet drawn: the row and column each was
    // written at, and the sequence.
    this.marks = [];
    this.rows = rows;
    this.onSyncEnd = onSyncEnd;
    this.main = new Surface((w, h) => createBuffer(w, h, 'main'), width, rows, true);
    this.main.beforeDrop = () => this.materialize();
    this.alt = new Surface((w, h) => createBuffer(w, h, 'alt'), width, rows, false);
    this.active = this.main;
    this.scratch = createBuffer(8, 1, 'main');
    this.pen = { style: 0, fg: 0, bg: 0 };
    this.x = 0;
    this.y = 0;
    // The main screen's rows in use: [0, height), every row the cursor has
    // been on, as on a terminal tall enough for the whole frame.
    this.height = 1;
    this.autowrap = true;
    this.cursorVisible = true;
    this.syncOpen = false;
    this.appSynchronized = false;
    this.saved = null;
    this.savedMain = null;
    this.passthrough = [];
    this.dropped = 0;
    this.pending = '';
    // A string that has begun in one write and not ended yet: its pieces
    // so far, their length, whether it is an OSC (ended by BEL too), and
    // whether the last piece ended with an ESC.
    this.string = null;
    this.lastUri = null;
    this.lastSurface = null;
    this.lastId = 0;
    // A frame redrawn from the top of the screen (erased from there down)
    // while the frame is taller than it: the screen's first row (or -1) and
    // the height before.
    this.redrawTop = -1;
    this.redrawHeight = 0;
    // Where the last frame began: the highest row it reached, or where a
    // redraw placed it. A redraw's rows past the screen take the place of
    // the previous frame's rows above the screen, never of rows above that.
    this.frameTop = 0;
    this.highest = 0;
    this.drew = false;
    // Set by a resize: blank rows below the cursor are not part of the frame
    // the app draws for the new size.
    this.trimBelow = false;
    // The frame being parsed (its text and checkpoints), the last redraw
    // frame as a record to resume in, and, after resuming, the rows of the
    // common text that were not written again: { top, yc, frameTop }.
    this.frame = null;
    this.record = null;
    this.skip = null;
    // Whether a cell changed in this frame; the lowest row the cursor
    // reached since the last checkpoint; OSC 8 links followed.
    this.modified = false;
    this.segMin = 0;
    this.links = 0;
  }

  get inAlt() {
    return this.active === this.alt;
  }

  // The first main-screen row the writer shows; the alternate screen
  // starts there when entered.
  mainTop() {
    return Math.max(0, this.height - this.rows);
  }

  feed(text) {
    if (text === '') return;
    if (this.frame === null) this.beginFrame();
    const frame = this.frame;
    const offset = frame.length;
    frame.length += text.length;
    if (frame.length <= MAX_KEPT_FRAME) {
      frame.chunks.push(text);
      frame.starts.push(offset);
    }
    if (frame.match) {
      const record = this.record;
      frame.match = false;
      if (!this.modified && this.pending === '' && this.string === null && !this.inAlt) {
        const common = commonPrefix(record.chunks, record.starts, offset, text);
        const index = common > 0 ? lastCheckpoint(record.checkpoints, offset, offset + common) : -1;
        const resumed = index >= 0 ? record.checkpoints[index] : null;
        if (resumed !== null && this.canResume(resumed, record)) {
          this.resume(index, record);
          this.parse(text, resumed.offset - offset, resumed.offset);
          return;
        }
        frame.match = common === text.length;
      }
    }
    this.parse(text, 0, offset);
  }

  // A frame begins: the state it starts from, and whether it starts as
  // the recorded one did.
  beginFrame() {
    const pre = snapshot(this);
    const clean = this.pending === '' && this.string === null;
    this.frame = {
      pre, clean, chunks: [], starts: [], length: 0, checkpoints: [],
      match: clean && this.record !== null && sameState(pre, this.record.pre),
      passthrough: this.passthrough.length, marks: this.marks.length, dropped: this.dropped, links: this.links,
    };
    this.modified = false;
    this.segMin = this.y;
  }

  canResume(checkpoint, record) {
    const { state } = checkpoint;
    return this.main.holds(record.maxRow) && state.base === this.main.base && state.frameTop >= this.main.first &&
      state.redrawTop > state.frameTop && checkpoint.y > state.redrawTop && this.main.holds(state.frameTop);
  }

  // The state the recorded frame had at the checkpoint; its rows above the
  // checkpoint's row are the previous frame's, which the redraw replaces
  // row for row when the frame settles.
  resume(index, record) {
    const checkpoint = record.checkpoints[index];
    restore(this, checkpoint.state);
    const kept = record.checkpoints.slice(0, index);
    kept.push({ ...checkpoint });
    this.frame.checkpoints = kept;
    this.segMin = checkpoint.y;
    this.skip = { top: checkpoint.state.redrawTop, yc: checkpoint.y, frameTop: checkpoint.state.frameTop };
  }

  // The rows the resumed frame did not write, written: the state is then
  // that of a frame parsed whole.
  materialize() {
    const skip = this.skip;
    if (skip === null) return;
    this.skip = null;
    const main = this.main;
    const rows = skip.yc - skip.top;
    main.at(skip.yc - 1);
    const stride = WORDS * this.width;
    const from = main.at(skip.frameTop);
    const to = main.at(skip.top);
    main.cells.copyWithin(to * stride, from * stride, (from + rows) * stride);
  }

  // A new row reached by a line feed in a redraw: the state there is kept,
  // when the text before it changed nothing but the model's own rows.
  checkpoint(offset) {
    const frame = this.frame;
    if (frame === null || frame.length > MAX_KEPT_FRAME || this.inAlt || this.y < this.redrawHeight || this.x !== 0) return;
    if (this.passthrough.length !== frame.passthrough || this.marks.length !== frame.marks ||
        this.dropped !== frame.dropped || this.links !== frame.links || this.main.base !== frame.pre.base) return;
    const { checkpoints } = frame;
    if (checkpoints.length > 0) checkpoints[checkpoints.length - 1].segMin = this.segMin;
    checkpoints.push({ offset, state: snapshot(this), y: this.y, segMin: this.y, resumable: false });
    this.segMin = this.y;
  }

  // The frame ends: kept as the record when it was a redraw that took the
  // place of the frame before it row for row.
  endFrame(shift, maxRow) {
    const frame = this.frame;
    // A boundary with nothing fed since the last one changes nothing.
    if (frame === null) return;
    this.frame = null;
    this.record = null;
    if (!frame.clean || shift <= 0 || frame.length > MAX_KEPT_FRAME) return;
    const { checkpoints } = frame;
    if (checkpoints.length === 0 || shift !== checkpoints[0].state.redrawTop - frame.pre.frameTop) return;
    checkpoints[checkpoints.length - 1].segMin = this.segMin;
    // A checkpoint can be resumed from when nothing after it went above its row.
    let lowest = Infinity;
    for (let k = checkpoints.length - 1; k >= 0; k--) {
      lowest = Math.min(lowest, checkpoints[k].segMin);
      checkpoints[k].resumable = lowest >= checkpoints[k].y;
    }
    this.record = { pre: frame.pre, chunks: frame.chunks, starts: frame.starts, checkpoints, maxRow };
  }

  // Text from text[start]; offset: where text[start] is in the frame's
  // text, or -1 for text that is not (no checkpoints in it).
  parse(text, start, offset) {
    let i = start;
    if (this.string !== null) {
      i = this.continueString(text, start);
      if (i < 0) return;
    } else if (this.pending !== '') {
      if (offset >= 0) offset -= this.pending.length;
      text = this.pending + text;
      this.pending = '';
    }
    const base = offset < 0 ? -1 : offset - start;
    const n = text.length;
    while (i < n) {
      const c = text.charCodeAt(i);
      if (c >= 0x20 && c !== DEL) {
        let j = i + 1;
        let ascii = c < DEL;
        for (; j < n; j++) {
          const d = text.charCodeAt(j);
          if (d < 0x20 || d === DEL) break;
          if (d > DEL) ascii = false;
        }
        this.print(text, i, j, ascii);
        i = j;
      } else if (c === ESC) {
        const end = scanSequence(text, i);
        if (end < 0) {
          if (i + 1 < n && beginsString(text, i)) {
            this.string = { pieces: [text.slice(i, i + 2)], length: 2, osc: text.charCodeAt(i + 1) === 0x5d, esc: false };
            i = this.continueString(text, i + 2);
            if (i < 0) return;
            continue;
          }
          if (n - i <= MAX_PENDING) this.pending = text.slice(i);
          else this.dropped++;
          return;
        }
        this.sequence(text, i, end);
        i = end;
      } else {
        const height = this.height;
        this.control(c);
        i++;
        if (c === LF && this.height > height && this.redrawTop >= 0 && base >= 0) this.checkpoint(base + i);
      }
    }
  }

  // The string that began in an earlier write, from text[from]. Returns
  // where the text after it starts, or -1 when all of the text is still in
  // it. Each piece is scanned once, as it comes in.
  continueString(text, from) {
    const string = this.string;
    const n = text.length;
    let j = from;
    if (string.esc && j < n) {
      string.esc = false;
      if (text.charCodeAt(j) === BACKSLASH) return this.endString(text, from, j + 1);
      // An ESC that does not begin ST cuts the string short and begins
      // whatever follows.
      this.string = null;
      this.dropped++;
      this.parse(`\x1b${text.slice(j)}`, 0, -1);
      return n;
    }
    for (; j < n; j++) {
      const c = text.charCodeAt(j);
      if (c === CAN || c === SUB) {
        this.string = null;
        this.dropped++;
        return j + 1;
      }
      if (c === 0x07 && string.osc) return this.endString(text, from, j + 1);
      if (c === ESC) {
        if (j + 1 >= n) {
          string.esc = true;
          break;
        }
        if (text.charCodeAt(j + 1) === BACKSLASH) return this.endString(text, from, j + 2);
        this.string = null;
        this.dropped++;
        return j;
      }
      if (string.length + (j - from) >= MAX_STRING) {
        this.string = null;
        this.dropped++;
        return j;
      }
    }
    string.pieces.push(text.slice(from, n));
    string.length += n - from;
    return -1;
  }

  // The string ends at text[end): followed like one that came in whole.
  endString(text, from, end) {
    const whole = this.string.pieces.join('') + text.slice(from, end);
    this.string = null;
    const length = scanSequence(whole, 0);
    if (length === whole.length) this.sequence(whole, 0, length);
    else this.dropped++;
    return end;
  }

  // Frame boundary: the cursor's row belongs to the frame.
  settle() {
    if (this.inAlt) {
      this.frame = null;
      this.record = null;
      return;
    }
    this.height = Math.max(this.height, this.y + 1);
    const maxRow = this.height - 1;
    let shift = 0;
    if (this.redrawTop >= 0) shift = this.skip !== null ? this.alignResumed() : this.alignRedraw();
    else if (this.drew) this.frameTop = this.highest;
    this.endFrame(this.trimBelow ? 0 : shift, maxRow);
    if (this.trimBelow) this.trimBlankRows();
    // Only a redraw under way has a height before it; none left over, so
    // that the state after every frame compares alike.
    this.redrawTop = -1;
    this.redrawHeight = 0;
    this.highest = this.y;
    this.drew = false;
  }

  // A frame redrawn from the top of the screen (as frameworks redraw one
  // taller than the screen) is as tall as the one before, not a new one
  // below it: its rows that ran past the screen replace the previous
  // frame's rows above the screen, so that neither reaches the scrollback
  // twice and the frame keeps its place after everything above it.
  alignRedraw() {
    const top = this.redrawTop;
    const growth = this.height - this.redrawHeight;
    const above = top - Math.max(this.frameTop, this.main.first);
    // One that grew by more than the previous frame had above the screen
    // is the same frame grown at its bottom when it begins as that one
    // did; otherwise it also wrote new lines above the frame, and it is left
    // as a terminal shows it, so that those reach the scrollback.
    let shift = 0;
    if (above > 0 && growth > 0) {
      if (this.main.holds(this.frameTop) && this.main.sameRows(this.frameTop, top)) shift = above;
      else if (growth <= above) shift = growth;
    }
    if (shift > 0) {
      this.main.deleteRows(top - shift, shift, this.height);
      this.height -= shift;
      this.y -= shift;
      if (this.saved !== null && this.saved.y >= top) this.saved.y -= shift;
    }
    this.frameTop = shift > 0 ? top - shift : top;
    return shift;
  }

  // alignRedraw for a resumed frame, whose rows above the checkpoint's are
  // the previous frame's where the redraw puts them: only the rows parsed
  // after it move up. Anything else is the frame parsed whole.
  alignResumed() {
    const { top, yc, frameTop } = this.skip;
    const shift = top - frameTop;
    const end = this.height;
    const heightBefore = this.redrawHeight;
    if (this.redrawTop !== top || this.frameTop !== frameTop || end - heightBefore <= 0 || shift <= 0 ||
        frameTop < this.main.first || !this.main.holds(frameTop)) {
      this.materialize();
      return this.alignRedraw();
    }
    this.skip = null;
    const main = this.main;
    main.at(end - 1);
    const stride = WORDS * this.width;
    const at = (r) => r - main.base;
    main.cells.copyWithin(at(yc - shift) * stride, at(yc) * stride, at(end) * stride);
    if (end - shift < heightBefore) main.blankRows(at(end - shift), at(heightBefore), main.fillBg);
    main.blankRows(at(Math.max(yc, end - shift)), at(end), main.fillBg);
    this.height -= shift;
    this.y -= shift;
    if (this.saved !== null && this.saved.y >= top) this.saved.y -= shift;
    this.frameTop = frameTop;
    return shift;
  }

  control(c) {
    if (c === LF || c === 0x0b || c === FF) this.lineFeed();
    else if (c === CR) this.x = 0;
    else if (c === BS) this.x = Math.max(0, Math.min(this.x, this.width - 1) - 1);
    // A tab while a wrap is pending leaves it pending.
    else if (c === HT && this.x < this.width) this.x = Math.min(this.width - 1, (Math.floor(this.x / TAB_STOP) + 1) * TAB_STOP);
    else if (c === BEL) this.passthrough.push('\x07');
  }

  // A line feed, with the carriage return a terminal's line discipline adds.
  lineFeed() {
    this.x = 0;
    if (this.inAlt) {
      if (this.y >= this.rows - 1) this.alt.scrollUp(this.pen.bg);
      else this.y++;
      return;
    }
    this.y++;
    this.touch();
  }

  // Text without controls, text[start, end), at the cursor.
  print(text, start, end, ascii) {
    const width = this.width;
    if (width === 0) return;
    if (this.x >= width) this.wrap();
    const room = width - this.x;
    if (ascii && end - start <= room) {
      this.x = this.putAt(this.x, text.slice(start, end), end - start);
      return;
    }
    if (!ascii) {
      if (!this.autowrap) {
        this.printGraphemes(text.slice(start, end));
        return;
      }
      const run = text.slice(start, end);
      const from = this.x;
      const col = this.putAt(from, run, -1);
      // Text that ends exactly at the right edge (a box's border) fits too.
      if (col < width || (col === width && textWidth(run) === width - from)) {
        this.x = col;
        return;
      }
      this.printGraphemes(run);
      return;
    }
    // ASCII past the right edge: as much as fits, then the next line.
    let i = start;
    while (i < end) {
      if (this.x >= width) {
        if (!this.autowrap) {
          // Without autowrap every further character lands in the last column.
          this.putAt(width - 1, text[end - 1], 1);
          return;
        }
        this.wrap();
      }
      const take = Math.min(end - i, width - this.x);
      this.x = this.putAt(this.x, text.slice(i, i + take), take);
      i += take;
    }
  }

  // The slow way, for text that reaches the right edge: grapheme by
  // grapheme, so that one that does not fit goes to the next line whole.
  printGraphemes(text) {
    const width = this.width;
    for (const segment of graphemes(text)) {
      const columns = this.scratch.put(0, 0, segment, 0, 0, 0);
      if (columns === 0) continue;
      if (this.x + columns > width) {
        if (this.autowrap) {
          // The cells left at the end of the line are cleared, as a terminal does.
          if (this.x < width) this.putAt(this.x, segment, -1);
          this.wrap();
        } else {
          // Without autowrap a character goes to the last column, and one
          // too wide for it is dropped.
          this.x = width - 1;
          if (columns > 1) continue;
        }
      }
      this.x = this.putAt(this.x, segment, -1);
    }
  }

  // put of text at column col of the cursor's row (columns: how many it
  // takes, or -1 when not known), returning the column after it. Half of a
  // wide character that the text leaves behind becomes a blank in the pen's
  // colours and attributes, as a terminal blanks it (put keeps its old ones).
  putAt(col, text, columns) {
    const surface = this.active;
    const width = this.width;
    const pen = this.pen;
    const row = this.rowOf(this.y);
    const cells = surface.cells;
    const base = WORDS * row * width;
    const leftHalf = col > 0 && col < width && cells[base + WORDS * col] === WIDE_CONTINUATION;
    // The continuation cells that the text may end on, before it is written.
    const reach = Math.min(width, col + (columns >= 0 ? columns : 2 * text.length) + 1);
    let halves = 0;
    for (let c = Math.max(col + 1, 0); c < reach && c < col + 32; c++) {
      if (cells[base + WORDS * c] === WIDE_CONTINUATION) halves |= 1 << (c - col);
    }
    const after = surface.buffer.put(col, row, text, pen.style, pen.fg, pen.bg);
    this.drew = true;
    this.modified = true;
    if (leftHalf) this.blankHalf(base, col - 1);
    if (after > col && after < width && after - col < 32 && (halves & (1 << (after - col))) !== 0) this.blankHalf(base, after);
    this.touch();
    return after;
  }

  blankHalf(base, col) {
    const cells = this.active.cells;
    const p = base + WORDS * col;
    cells[p] = SPACE;
    cells[p + 1] = this.pen.style;
    cells[p + 2] = this.pen.fg;
    cells[p + 3] = this.pen.bg;
  }

  wrap() {
    if (this.autowrap) this.lineFeed();
    else this.x = this.width - 1;
  }

  // The buffer row of row y on the active surface.
  rowOf(y) {
    return this.active.at(y);
  }

  touch() {
    if (!this.inAlt && this.y >= this.height) this.height = this.y + 1;
  }

  sequence(text, start, end) {
    switch (found.kind) {
      case Kind.CSI:
        this.csi(text, text.slice(start, end));
        return;
      case Kind.OSC:
        this.osc(text, found.start, found.end);
        return;
      case Kind.ESCAPE:
        this.escape(found.end - found.start === 0 ? found.final : -1);
        return;
      default:
        // DCS, APC, PM and SOS, strings cut short or cancelled.
        this.dropped++;
    }
  }

  escape(final) {
    if (final === 0x37) this.saveCursor();
    else if (final === 0x38) this.restoreCursor();
    else if (final === 0x4d) this.moveTo(this.x, this.y - 1);
    else if (final === 0x44) {
      const x = this.x;
      this.lineFeed();
      this.x = x;
    } else if (final === 0x45) this.lineFeed();
    else this.dropped++;
  }

  osc(text, start, end) {
    if (isLink(text, start, end)) {
      this.links++;
      const uri = text.slice(start, end);
      if (uri !== this.lastUri || this.active !== this.lastSurface) {
        this.lastUri = uri;
        this.lastSurface = this.active;
        this.lastId = linkId(this.active.buffer, text, start, end) & LINK;
      }
      this.pen.style = withLink(this.pen.style, this.lastId);
      return;
    }
    const body = text.slice(start, end);
    const semicolon = body.indexOf(';');
    const command = semicolon < 0 ? body : body.slice(0, semicolon);
    const rest = semicolon < 0 ? '' : body.slice(semicolon + 1);
    const passed = `\x1b]${body}\x1b\\`;
    if (command === '52') {
      // Setting the clipboard only, and only when asked for: a query would
      // read it back into the app's input, and text the app prints (a
      // model's answer, a log line) must not fill the user's clipboard with
      // a command to paste.
      if (this.clipboard && /^[cpqs0-7]*;[A-Za-z0-9+/=]*$/.test(rest)) this.passthrough.push(passed);
      else this.dropped++;
    } else if (body.length > MAX_PASSED_STRING || !isPrintable(body) || !PASSED_OSC.test(body)) {
      this.dropped++;
    } else if (command === '133') {
      // A mark goes out with the row it was written at.
      if (this.inAlt) this.dropped++;
      else this.marks.push({ y: this.y, x: Math.min(this.x, this.width - 1), text: passed });
    } else {
      this.passthrough.push(passed);
    }
  }

  csi(text, whole) {
    const { marker, intermediate, final } = found;
    readNumbers(text, found.start, found.end);
    if (marker === 0x3f && intermediate === 0 && (final === 0x68 || final === 0x6c)) {
      this.modes(final === 0x68);
      return;
    }
    if (marker === 0x3e && intermediate === 0 && final === 0x75) {
      this.passthrough.push(whole); // kitty keyboard push
      return;
    }
    if (marker === 0x3c && intermediate === 0 && final === 0x75) {
      this.passthrough.push(whole); // kitty keyboard pop
      return;
    }
    if (marker === 0 && intermediate === 0x20 && final === 0x71) {
      this.passthrough.push(whole); // cursor shape
      return;
    }
    // The title stack: push (22) and pop (23) of the window and icon titles.
    if (marker === 0 && intermediate === 0 && final === 0x74 && (params[0] === 22 || params[0] === 23) &&
        paramCount <= 2 && (paramCount === 1 || params[1] <= 2)) {
      this.passthrough.push(whole);
      return;
    }
    if (marker !== 0 || intermediate !== 0 || !this.cursorSequence(text, final)) this.dropped++;
  }

  // The sequences without marker or intermediate; false for one not followed.
  cursorSequence(text, final) {
    const x = Math.min(this.x, this.width - 1);
    switch (final) {
      case 0x6d: // m
        applySgr(this.pen, text, found.start, found.end);
        return true;
      case 0x41: // A
        this.moveTo(x, this.y - count(0));
        return true;
      case 0x42: // B
        this.moveTo(x, this.y + count(0));
        return true;
      case 0x43: // C
        this.moveTo(x + count(0), this.y);
        return true;
      case 0x44: // D
        this.moveTo(x - count(0), this.y);
        return true;
      case 0x45: // E
        this.moveTo(0, this.y + count(0));
        return true;
      case 0x46: // F
        this.moveTo(0, this.y - count(0));
        return true;
      case 0x47: // G
      case 0x60: // `
        this.moveTo(count(0) - 1, this.y);
        return true;
      case 0x48: // H
      case 0x66: // f
        this.moveTo(count(1) - 1, this.absoluteRow(count(0) - 1));
        return true;
      case 0x64: // d
        this.moveTo(x, this.absoluteRow(count(0) - 1));
        return true;
      case 0x4b: // K
        this.eraseLine(params[0]);
        return paramCount === 1 && params[0] <= 2;
      case 0x4a: // J
        this.eraseDisplay(params[0]);
        return paramCount === 1 && params[0] <= 3;
      case 0x58: // X, which ends a pending wrap as a terminal's does
        this.x = x;
        this.eraseCells(this.rowOf(this.y), x, x + count(0));
        return true;
      case 0x73: // s
        if (paramCount !== 1 || params[0] !== 0) return false;
        this.saveCursor();
        return true;
      case 0x75: // u
        if (paramCount !== 1 || params[0] !== 0) return false;
        this.restoreCursor();
        return true;
      default:
        return false;
    }
  }

  // Absolute rows count from the top of the screen, which shows the
  // frame's bottom rows once the frame is taller than it (an app that
  // redraws from the top then redraws what is shown, not rows that have
  // gone into the scrollback). One far below the frame is kept within
  // MAX_JUMP rows of it, so that one sequence cannot make the frame huge.
  absoluteRow(row) {
    if (this.inAlt) return row;
    return Math.min(this.mainTop() + row, this.height + MAX_JUMP);
  }

  // The blank rows below the cursor at the bottom of the frame (a row a
  // line feed reached for an earlier size) are dropped, so that the frame
  // the app draws for the new size ends at the bottom of the screen.
  trimBlankRows() {
    this.trimBelow = false;
    let last = this.height - 1;
    while (last > this.y && this.main.holds(last) && this.main.isBlank(this.main.at(last))) last--;
    this.height = last + 1;
  }

  // The screen erased from its first row down: a frame redrawn whole.
  noteRedraw() {
    const top = this.mainTop();
    if (this.inAlt || this.redrawTop >= 0 || top === 0 || this.y !== top || this.x !== 0) return;
    this.redrawTop = top;
    this.redrawHeight = this.height;
  }

  moveTo(x, y) {
    this.x = Math.max(0, Math.min(this.width - 1, x));
    if (this.inAlt) this.y = Math.max(0, Math.min(this.rows - 1, y));
    else {
      this.y = Math.max(this.main.first, y);
      this.highest = Math.min(this.highest, this.y);
      if (this.y < this.segMin) this.segMin = this.y;
      if (this.skip !== null && this.y < this.skip.yc) this.materialize();
      this.main.at(this.y);
      this.touch();
    }
  }

  // Erasing draws the background colour, so the row is part of the frame.
  eraseCells(row, from, to) {
    this.drew = true;
    this.modified = true;
    this.active.erase(row, from, to, this.pen.bg);
    this.touch();
  }

  eraseLine(mode) {
    const row = this.rowOf(this.y);
    const x = this.x;
    if (mode === 0) this.eraseCells(row, x, this.width);
    else if (mode === 1) this.eraseCells(row, 0, x + 1);
    else if (mode === 2) this.eraseCells(row, 0, this.width);
  }

  eraseDisplay(mode) {
    if (mode === 3) return; // the model keeps no scrollback
    this.modified = true;
    if (mode !== 0) {
      this.materialize();
      this.segMin = -Infinity;
    }
    const [first, last] = this.inAlt ? [0, this.rows] : [this.main.first, Math.max(this.height, this.y + 1)];
    if (mode === 0) {
      this.noteRedraw();
      this.eraseLine(0);
      for (let y = this.y + 1; y < last; y++) this.active.erase(this.rowOf(y), 0, this.width, this.pen.bg);
    } else if (mode === 1) {
      for (let y = first; y < this.y; y++) this.active.erase(this.rowOf(y), 0, this.width, this.pen.bg);
      this.eraseLine(1);
    } else if (mode === 2) {
      for (let y = first; y < last; y++) this.active.erase(this.rowOf(y), 0, this.width, this.pen.bg);
      this.touch();
    }
    if (mode !== 1 && !this.inAlt) this.main.fillFrom(last, this.pen.bg);
  }

  // The cursor and the pen, as DECSC saves them (not the modes).
  saveCursor() {
    this.saved = { x: this.x, y: this.y, style: this.pen.style, fg: this.pen.fg, bg: this.pen.bg };
  }

  // Nothing saved restores the first row, column 0 and a fresh pen.
  restoreCursor() {
    const saved = this.saved ?? { x: 0, y: 0, style: 0, fg: 0, bg: 0 };
    this.pen.style = saved.style;
    this.pen.fg = saved.fg;
    this.pen.bg = saved.bg;
    this.moveTo(saved.x, saved.y);
  }

  modes(on) {
    for (let k = 0; k < paramCount; k++) {
      const mode = params[k];
      if (mode === MODE_CURSOR) this.cursorVisible = on;
      else if (mode === MODE_AUTOWRAP) this.autowrap = on;
      else if (mode === MODE_SYNC) this.sync(on);
      else if (ALT_MODES.has(mode)) this.switchScreen(on, mode);
      else if (PASSED_MODES.has(mode)) this.passthrough.push(`\x1b[?${mode}${on ? 'h' : 'l'}`);
      else this.dropped++;
    }
  }

  sync(on) {
    if (on) this.appSynchronized = true;
    const was = this.syncOpen;
    this.syncOpen = on;
    if (was && !on) this.onSyncEnd();
  }

  switchScreen(on, mode) {
    if (on === this.inAlt) return;
    this.materialize();
    this.modified = true;
    this.segMin = -Infinity;
    if (on) {
      this.settle();
      this.savedMain = { x: this.x, y: this.y };
      const y = Math.max(0, Math.min(this.rows - 1, this.y - this.mainTop()));
      this.active = this.alt;
      if (mode !== 47) this.alt.blankRows(0, this.rows, 0);
      this.moveTo(this.x, y);
      return;
    }
    this.active = this.main;
    if (mode === 1049 && this.savedMain !== null) this.moveTo(this.savedMain.x, this.savedMain.y);
    else this.moveTo(this.x, this.mainTop() + this.y);
  }

  resize(width, rows) {
    this.materialize();
    this.record = null;
    if (this.frame !== null) this.frame.match = false;
    this.modified = true;
    this.segMin = -Infinity;
    this.trimBelow = true;
    this.width = width;
    this.rows = rows;
    this.main.resize(width, rows);
    this.alt.resize(width, rows);
    if (this.inAlt) this.y = Math.min(this.y, rows - 1);
    this.x = Math.min(this.x, width);
  }
}

// Text that cannot steer the terminal: no C0 or C1 controls, no DEL.
function isPrintable(text) {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
  }
  return true;
}

module.exports = { ScreenModel };
