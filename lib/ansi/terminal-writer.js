'use strict';
// createTerminalWriter: a stream that a string-frame framework takes as its
// stdout. What the app writes goes into a screen model; at each frame
// boundary the real output gets the cell diff of that model in one write, so
// the terminal never shows a half-erased frame.
//
// Inline (the default) the live region is the bottom `rows` lines of the
// app's frame, drawn from wherever the shell left the cursor. A line that
// leaves the top of the live region is scrolled into the real scrollback
// once, with the content it had then; a change to it after that is not
// shown. Nothing the app sends can erase the user's scrollback.
const { Writable } = require('node:stream');
const { StringDecoder } = require('node:string_decoder');
const { Renderer } = require('../../index.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');
const cellsModule = require('../cells/index.js');
const { ScreenModel } = require('./screen-model.js');
const { WORDS } = require('./surface.js');
const { relativeMoves, verticalMove } = require('./relative-moves.js');
const { askSynchronized } = require('./synchronized-query.js');

const { CellBuffer } = cellsModule;
const SYNC_TIMEOUT_MS = 500;
// Committed rows kept in the model, for apps that move up over them.
const KEPT_COMMITTED_ROWS = 3000;
const UNKNOWN = 0xffffffff;
const RESET = '\x1b[0m';
const HIDE = '\x1b[?25l';
const SHOW = '\x1b[?25h';
const ALT_ON = '\x1b[?1049h';
const ALT_OFF = '\x1b[?1049l';
const SYNC_ON = '\x1b[?2026h';
const SYNC_OFF = '\x1b[?2026l';

// An update with nothing drawn in it.
const isEmptyUpdate = (update) => update === '' || update === RESET;

// Writers not yet ended, left tidy if the process exits without end().
const liveWriters = new Set();
function leaveAll() {
  for (const writer of [...liveWriters]) writer._leave();
}

const OPTIONS = ['output', 'fullscreen', 'synchronized', 'colors', 'input', 'clipboard'];

// Unknown names are refused before any value is looked at, as everywhere
// else in the package.
function checkOptionNames(options) {
  if (options === null || typeof options !== 'object') return;
  refuseUnknownOptions('createTerminalWriter', options, OPTIONS);
}

class TerminalWriter extends Writable {
  constructor(options = {}) {
    checkOptionNames(options);
    const { output = process.stdout, fullscreen = false, synchronized = false, colors, input, clipboard = false } = options;
    super({ decodeStrings: false });
    if (output === null || typeof output !== 'object' || typeof output.write !== 'function') {
      throw new TypeError('output must be a writable stream');
    }
    if (synchronized !== true && synchronized !== false && synchronized !== 'auto') {
      throw new TypeError(`synchronized must be true, false or 'auto', got ${String(synchronized)}`);
    }
    if (clipboard !== true && clipboard !== false) throw new TypeError(`clipboard must be true or false, got ${String(clipboard)}`);
    this.output = output;
    this.isTTY = true;
    this.fullscreen = Boolean(fullscreen);
    this.synchronized = synchronized === true;
    this._stopAsking = () => {};
    this.colors = colors ?? defaultColors(output);
    this._decoder = new StringDecoder('utf8');
    this._stats = { frames: 0, bytesIn: 0, bytesOut: 0 };
    const width = this.columns;
    const rows = this.rows;
    const drawing = { layout: 'rgb', colors: this.colors, compact: true };
    this._renderers = {
      main: new Renderer(width, this.fullscreen ? rows : 0, { ...drawing, fullWidth: this.fullscreen }),
      alt: new Renderer(width, rows, { ...drawing, fullWidth: true }),
    };
    this._model = new ScreenModel({
      width,
      rows,
      createBuffer: (w, h, screen) => new CellBuffer(w, h, { layout: 'rgb', renderer: this._renderers[screen] }),
      onSyncEnd: () => this._boundary(),
      clipboard,
    });
    this._size = { width, rows };
    // The live region of the main screen: model rows [top, top + live).
    this._top = 0;
    this._live = 0;
    // Cells for telling the renderer what the terminal shows after the
    // writer scrolled or grew the region itself (reused).
    this._priming = new Uint32Array(0);
    // The region as last drawn.
    this._lastView = null;
    // Columns used by each region row when a resize came, for guessing
    // how a narrower terminal rewrapped them.
    this._usedWidths = null;
    // The region row the real cursor is on (inline).
    this._cursorRow = 0;
    this._parkedRow = 0;
    this._cursorColumn = -1;
    this._realCursorVisible = true;
    this._realAlt = false; // the real terminal shows the alternate screen
    this._altDrawn = false; // the alt renderer's frame is on it
    this._dirty = false;
    this._resized = false;
    this._mainResized = false;
    this._ended = false;
    this._immediate = null;
    this._syncTimer = null;
    // The output said to wait ('drain' to come): frames are not drawn
    // meanwhile, and the drain draws the latest one.
    this._congested = false;
    this._onDrain = () => {
      this._congested = false;
      this._boundary();
    };
    this._onResize = () => this._resize();
    if (typeof output.on === 'function') output.on('resize', this._onResize);
    this._ownWrite = output.write;
    this._foreignWrite = null;
    this._sending = false;
    this._takeForeignWrites();
    // process.stdin is made only when asked for: making it opens the descriptor.
    if (synchronized === 'auto') {
      this._stopAsking = askSynchronized(input ?? process.stdin, (text) => this._ownWrite.call(this.output, text), (supported) => {
        this.synchronized = supported;
      });
    }
    liveWriters.add(this);
    if (liveWriters.size === 1) process.on('exit', leaveAll);
  }

  get columns() {
    return positive(this.output.columns, 80);
  }

  get rows() {
    return positive(this.output.rows, 24);
  }

  get stats() {
    return { ...this._stats, dropped: this._model.dropped };
  }

  // A frame boundary now: whatever the app drew reaches the output before
  // this returns.
  flush() {
    this._boundary(true);
  }

  // Every cell of the live region drawn again, for when something else
  // wrote to the terminal.
  repaint() {
    this._renderers.main.resize(this._model.width, this._live);
    this._altDrawn = false;
    this._dirty = true;
    this._boundary(true);
  }

  _write(chunk, encoding, callback) {
    let text;
    if (typeof chunk === 'string') {
      text = chunk;
      this._stats.bytesIn += Buffer.byteLength(chunk);
    } else {
      text = this._decoder.write(chunk);
      this._stats.bytesIn += chunk.length;
    }
    // Dirty before the text goes in: the end of a synchronized update in
    // it draws that frame at once.
    this._dirty = true;
    this._model.feed(text);
    this._dirty = true;
    this._schedule();
    callback();
  }

  // Someone else writing to the same output (console.log, another library)
  // gets the pending frame drawn first, and what they write goes into the
  // model like the app's own text, drawn at once: the terminal shows both in
  // the order they were written and the model knows the line is there.
  _takeForeignWrites() {
    const output = this.output;
    const original = output.write;
    const writer = this;
    this._ownWrite = original;
    this._foreignWrite = function write(chunk, encoding, callback) {
      const done = typeof encoding === 'function' ? encoding : callback;
      if (writer._ended || writer._sending) return original.apply(this, arguments);
      const text = typeof chunk === 'string' ? chunk : Buffer.from(chunk).toString('utf8');
      writer._boundary(true);
      writer._dirty = true;
      writer._model.feed(text);
      writer._boundary(true);
      if (typeof done === 'function') process.nextTick(done, null);
      return true;
    };
    output.write = this._foreignWrite;
  }

  _giveBackWrites() {
    if (this._foreignWrite !== null && this.output.write === this._foreignWrite) {
      if (Object.getPrototypeOf(this.output).write === this._ownWrite) delete this.output.write;
      else this.output.write = this._ownWrite;
    }
    this._foreignWrite = null;
  }

  _final(callback) {
    try {
      this._finish();
      callback();
    } catch (error) {
      callback(error);
    }
  }

  _destroy(error, callback) {
    try {
      this._leave();
    } finally {
      callback(error);
    }
  }

  _schedule() {
    if (this._model.syncOpen) {
      this._syncTimer ??= setTimeout(() => {
        this._syncTimer = null;
        this._boundary();
      }, SYNC_TIMEOUT_MS);
      return;
    }
    this._immediate ??= setImmediate(() => {
      this._immediate = null;
      this._boundary();
    });
  }

  _cancelTimers() {
    if (this._immediate !== null) clearImmediate(this._immediate);
    if (this._syncTimer !== null) clearTimeout(this._syncTimer);
    this._immediate = null;
    this._syncTimer = null;
  }

  _resize() {
    const width = this.columns;
    const rows = this.rows;
    if (width !== this._model.width || rows !== this._model.rows) {
      if (!this._resized && !this._mainResized && !this.fullscreen) {
        // What the terminal shows now is what it rewraps.
        this._boundary(true);
        this._usedWidths = this._measureRegion();
      }
      this._resized = true;
      this._model.resize(width, rows);
      this._dirty = true;
    }
    this.emit('resize');
  }

  // forced: draw even while the output is congested.
  _boundary(forced = false) {
    this._cancelTimers();
    if (!this._dirty || this._ended) return;
    if (this._congested && !forced) return;
    this._dirty = false;
    this._model.settle();
    const parts = this._model.passthrough;
    this._model.passthrough = [];
    const drawn = this._draw();
    if (drawn !== '') parts.push(drawn);
    if (parts.length === 0) return;
    this._send(parts.join(''));
  }

  _send(text) {
    // An app that brackets its frames itself gets them bracketed on a
    // terminal said to have the mode.
    if (this.synchronized || (this._model.appSynchronized && process.env.CELLDELTA_SYNCHRONIZED_OUTPUT === '1')) {
      text = SYNC_ON + text + SYNC_OFF;
    }
    this._stats.frames++;
    this._stats.bytesOut += Buffer.byteLength(text);
    // The output's own write, unless someone replaced ours since.
    const write = this.output.write === this._foreignWrite ? this._ownWrite : this.output.write;
    this._sending = true;
    let accepted;
    try {
      accepted = write.call(this.output, text);
    } finally {
      this._sending = false;
    }
    if (accepted === false && !this._ended && typeof this.output.once === 'function' && !this._congested) {
      this._congested = true;
      this.output.once('drain', this._onDrain);
    }
  }

  // The frame's bytes, or '' when nothing on the terminal changes.
  _draw() {
    const model = this._model;
    const out = [];
    if (this._resized) {
      // The alternate screen is drawn whole again at once, the main screen
      // when it is shown.
      this._resized = false;
      this._altDrawn = false;
      this._mainResized = true;
    }
    if (model.inAlt) this._drawAlt(out);
    else {
      if (this._realAlt && !this.fullscreen) {
        out.push(ALT_OFF);
        this._realAlt = false;
        this._altDrawn = false;
        this._cursorRow = this._parkedRow;
      }
      if (this._mainResized) this._afterResize(out);
      if (this.fullscreen) this._drawFullscreen(out);
      else this._drawInline(out);
    }
    if (model.marks.length > 0) {
      this._drawMarks(out);
      // Rows gone before they were drawn take their marks with them.
      model.dropped += model.marks.length;
      model.marks.length = 0;
    }
    const drew = out.length > 0;
    // The cursor is hidden while the frame is drawn, so it never shows on
    // its way through the frame.
    let text = out.join('') + this._placeCursor(drew);
    if (drew && this._realCursorVisible) {
      text = HIDE + text;
      this._realCursorVisible = false;
    }
    if (model.cursorVisible !== this._realCursorVisible) {
      text += model.cursorVisible ? SHOW : HIDE;
      this._realCursorVisible = model.cursorVisible;
    }
    return text;
  }

  // Shell-integration marks at the rows and columns they were written at,
  // so that each goes with its row, into the scrollback too; one on a row
  // no longer shown is dropped.
  _drawMarks(out) {
    const model = this._model;
    if (model.inAlt) return;
    let kept = 0;
    for (const mark of model.marks) {
      const row = mark.y - this._top;
      if (row < 0 || row >= this._live) {
        model.marks[kept++] = mark;
        continue;
      }
      const move = this.fullscreen ? `\x1b[${row + 1};${mark.x + 1}H` : `${this._moveToRow(row)}\x1b[${mark.x + 1}G`;
      out.push(move, mark.text);
      if (this.fullscreen || this._cursorRow === UNKNOWN) this._cursorRow = UNKNOWN;
      this._cursorColumn = -1;
    }
    model.marks.length = kept;
  }

  _drawAlt(out) {
    const model = this._model;
    const renderer = this._renderers.alt;
    if (!this._realAlt) {
      out.push(ALT_ON);
      this._realAlt = true;
      // Leaving it puts the cursor back where it was.
      this._parkedRow = this._cursorRow;
    }
    if (!this._altDrawn) {
      renderer.resize(model.width, model.rows);
      this._altDrawn = true;
      // The main screen's renderer is drawn over while the alternate screen
      // is used in fullscreen mode.
      if (this.fullscreen) this._renderers.main.resize(model.width, model.rows);
    }
    const update = renderer.renderDiff(model.alt.view(0, model.rows));
    if (!isEmptyUpdate(update)) {
      out.push(update);
      this._cursorRow = UNKNOWN;
    }
  }

  _drawFullscreen(out) {
    const model = this._model;
    if (!this._realAlt) {
      out.push(ALT_ON);
      this._realAlt = true;
    }
    if (this._altDrawn) {
      this._altDrawn = false;
      this._renderers.main.resize(model.width, model.rows);
    }
    this._top = Math.max(this._top, model.height - model.rows, model.main.first);
    this._live = model.rows;
    model.main.floor = Math.max(0, this._top - KEPT_COMMITTED_ROWS);
    const update = this._renderers.main.renderDiff(model.main.view(this._top, this._top + model.rows));
    if (!isEmptyUpdate(update)) {
      out.push(update);
      this._cursorRow = UNKNOWN;
    }
  }

  // The live region moved down to the bottom of the frame, lines that leave
  // its top scrolled into the scrollback with the content they have now.
  _drawInline(out) {
    const model = this._model;
    const rows = model.rows;
    const end = model.height;
    // Rows the model had to drop before they were committed (a flood of
    // lines in one frame) are not written: the region goes on from the
    // first row still held, drawn over what it showed.
    if (this._top < model.main.first) this._top = Math.min(model.main.first, Math.max(0, end - this._live));
    // A frame redrawn shorter than the rows the region held (a row the
    // cursor was on below it is gone): the region moves up over the frame's
    // rows above it, every row drawn again where it now is.
    const over = Math.min(this._top + this._live - end, this._top - model.main.first);
    if (over > 0 && this._live > 0) {
      this._top -= over;
      this._renderers.main.resize(model.width, this._live);
    }
    if (this._live > 0 && !this._insertAbove(out, end) && !this._insertGrowing(out, end)) this._diffInline(out);
    if (this._live === 0 && end > this._top) {
      // The row the cursor is on becomes the region's first row.
      out.push('\r');
      this._cursorRow = 0;
      this._grow(1);
      this._diffInline(out);
    }
    while (this._top + this._live < end) {
      const left = end - this._top - this._live;
      const step = this._live < rows ? Math.min(left, rows - this._live) : Math.min(left, rows);
      out.push(this._moveToRow(this._live - 1), RESET, '\n'.repeat(step));
      this._cursorRow = Math.min(rows - 1, this._live - 1 + step);
      if (this._live < rows) this._grow(step);
      else this._scrolled(step);
      this._diffInline(out);
    }
    model.main.floor = Math.max(0, this._top - KEPT_COMMITTED_ROWS);
  }

  // Lines that came in above rows the region shows, which moved down (a
  // log line written above a live box): the terminal scrolls them up as it
  // scrolls its own output, and lines are inserted where the new ones go,
  // so that only those and what else changed are drawn, not the rows that
  // moved. False when the frame did not change that way.
  _insertAbove(out, end) {
    const rows = this._model.rows;
    const live = this._live;
    const shown = this._lastView;
    const n = Math.min(end - this._top - live, rows);
    if (live < rows || n <= 0 || n >= live || shown === null) return false;
    const width = this._model.width;
    const stride = WORDS * width;
    const main = this._model.main;
    if (shown.length !== live * stride || !main.holds(this._top) || !main.holds(this._top + n + live - 1)) return false;
    // Rows added at the bottom only (a growing transcript): the last row
    // shown is where it would be after scrolling, and scrolling alone does.
    const next = main.view(this._top + n, this._top + n + live);
    if (sameRow(next, live - 1 - n, shown, live - 1, stride)) return false;
    // The rows that scroll into the scrollback must be what they showed.
    if (!sameCells(main.view(this._top, this._top + n), 0, shown, 0, n * stride)) return false;
    // The first row where the frame is not the shown rows scrolled up.
    let at = 0;
    for (; at < live - n; at++) {
      if (!sameRow(next, at, shown, at + n, stride)) break;
    }
    if (at >= live - n) return false;
    out.push(this._moveToRow(live - 1), RESET, '\n'.repeat(n), this._moveToRow(at), n === 1 ? '\x1b[L' : `\x1b[${n}L`);
    this._cursorColumn = -1;
    this._top += n;
    // What the terminal shows now: the rows above scrolled up, blank rows
    // inserted, the rows below where they were.
    if (this._priming.length !== shown.length) this._priming = new Uint32Array(shown.length);
    this._priming.set(shown.subarray(n * stride, (at + n) * stride), 0);
    this._priming.set(shown.subarray((at + n) * stride), (at + n) * stride);
    blankRows(this._priming, at * stride, (at + n) * stride);
    this._renderers.main.renderDiff(this._priming);
    this._remember(this._priming);
    this._diffInline(out);
    return true;
  }

  // The same while the region does not fill the screen yet: it grows by
  // the lines that came in, and they are inserted where they go, the rows
  // below them moved down by the terminal. (What was below the region moves
  // down with them; it is blank below an inline app, which grows into it.)
  _insertGrowing(out, end) {
    const rows = this._model.rows;
    const live = this._live;
    const shown = this._lastView;
    const n = Math.min(end - this._top - live, rows - live);
    if (live >= rows || n <= 0 || shown === null) return false;
    const width = this._model.width;
    const stride = WORDS * width;
    const main = this._model.main;
    if (shown.length !== live * stride || !main.holds(this._top) || !main.holds(this._top + live + n - 1)) return false;
    const next = main.view(this._top, this._top + live + n);
    // Rows added at the bottom only: growing alone does.
    if (sameRow(next, live - 1, shown, live - 1, stride)) return false;
    let at = 0;
    while (at < live && sameRow(next, at, shown, at, stride)) at++;
    if (at >= live) return false;
    out.push(this._moveToRow(live - 1), RESET, '\n'.repeat(n));
    this._cursorRow = live - 1 + n;
    this._live += n;
    out.push(this._moveToRow(at), n === 1 ? '\x1b[L' : `\x1b[${n}L`);
    this._cursorColumn = -1;
    this._renderers.main.resize(width, this._live);
    const length = this._live * stride;
    if (this._priming.length !== length) this._priming = new Uint32Array(length);
    this._priming.set(shown.subarray(0, at * stride), 0);
    this._priming.set(shown.subarray(at * stride), (at + n) * stride);
    blankRows(this._priming, at * stride, (at + n) * stride);
    this._renderers.main.renderDiff(this._priming);
    this._remember(this._priming);
    this._diffInline(out);
    return true;
  }

  // The region grew by n new rows below it, of unknown content. The
  // region was drawn just before, so it shows the model's rows.
  _grow(n) {
    const live = this._live;
    this._live += n;
    this._renderers.main.resize(this._model.width, this._live);
    this._prime(this._top, live);
  }

  // The terminal scrolled the full region up by n rows, after it was drawn.
  _scrolled(n) {
    this._top += n;
    this._prime(this._top, this._live - n);
  }

  // Tells the main renderer that the region shows the model's rows from
  // `from`, `kept` of them, and below them rows of unknown content (which
  // it will draw whole).
  _prime(from, kept) {
    const stride = WORDS * this._model.width;
    const length = this._live * stride;
    if (this._priming.length !== length) this._priming = new Uint32Array(length);
    if (kept > 0) this._priming.set(this._model.main.view(from, from + kept));
    this._priming.fill(UNKNOWN, kept * stride);
    this._renderers.main.renderDiff(this._priming);
    // What the region shows now; new rows come in blank, as far as
    // reflow goes.
    this._remember(this._priming);
    if (kept < this._live) this._blankShown(kept, this._live);
  }

  // Rows whose text gets shorter are erased whole first: a terminal that
  // rewraps its lines when it narrows (tmux) keeps a row erased only to its
  // end at its old width, and rewraps it into a blank line after it.
  // Returns the update drawn again after that, or null when no row is
  // shorter.
  _resetShorterRows(out, view) {
    const width = this._model.width;
    const shown = this._lastView;
    let reset = null;
    for (let r = 0; r < this._live; r++) {
      if (usedWidth(view, r, width) >= usedWidth(shown, r, width)) continue;
      reset ??= [];
      reset.push(r);
    }
    if (reset === null) return null;
    // The renderer learns that those rows are blank now, and draws the
    // frame again from there.
    const stride = WORDS * width;
    if (this._priming.length !== shown.length) this._priming = new Uint32Array(shown.length);
    this._priming.set(shown);
    for (const r of reset) {
      out.push(this._moveToRow(r), '\x1b[2K');
      for (let p = r * stride; p < (r + 1) * stride; p += WORDS) {
        this._priming[p] = 0x20;
        this._priming[p + 1] = 0;
        this._priming[p + 2] = 0;
        this._priming[p + 3] = 0;
      }
    }
    this._renderers.main.renderDiff(this._priming);
    return this._renderers.main.renderDiff(view);
  }

  // What the region shows after a diff, for the next one.
  _remember(view) {
    if (this._lastView === null || this._lastView.length !== view.length) this._lastView = new Uint32Array(view.length);
    this._lastView.set(view);
  }

  _blankShown(from, to) {
    const stride = WORDS * this._model.width;
    const cells = this._lastView;
    for (let p = from * stride; p < to * stride; p += WORDS) {
      cells[p] = 0x20;
      cells[p + 1] = 0;
      cells[p + 2] = 0;
      cells[p + 3] = 0;
    }
  }

  _diffInline(out) {
    const view = this._model.main.view(this._top, this._top + this._live);
    let update = this._renderers.main.renderDiff(view);
    // Only an update that erases to the end of a row can make one shorter.
    if (update.includes('\x1b[K') && this._lastView !== null && this._lastView.length === view.length) {
      update = this._resetShorterRows(out, view) ?? update;
    }
    this._remember(view);
    if (isEmptyUpdate(update)) {
      if (this._model.marks.length > 0) this._drawMarks(out);
      return;
    }
    if (this._live < this._model.rows) {
      update = relativeMoves(update, this._cursorRow);
      this._cursorRow = relativeMoves.row;
    } else {
      this._cursorRow = UNKNOWN;
    }
    this._cursorColumn = -1;
    out.push(update);
    if (this._model.marks.length > 0) this._drawMarks(out);
  }

  // A move to region row r from wherever the real cursor is.
  _moveToRow(r) {
    if (this._live >= this._model.rows && this._cursorRow === UNKNOWN) return `\x1b[${r + 1};1H`;
    const move = this._cursorRow === UNKNOWN ? `\x1b[${r + 1};1H` : verticalMove(this._cursorRow, r);
    this._cursorRow = r;
    return move;
  }

  // The real cursor where the app left it; '' when it is there already.
  _placeCursor(drew) {
    const model = this._model;
    const x = Math.min(model.x, model.width - 1);
    const absolute = model.inAlt || this.fullscreen;
    let row;
    if (absolute) row = Math.max(0, Math.min(model.rows - 1, model.inAlt ? model.y : model.y - this._top));
    else if (this._live === 0) return '';
    else row = Math.max(0, Math.min(this._live - 1, model.y - this._top));
    if (!drew && this._cursorRow === row && this._cursorColumn === x) return '';
    const move = absolute || this._cursorRow === UNKNOWN
      ? `\x1b[${row + 1};${x + 1}H`
      : `${verticalMove(this._cursorRow, row)}\x1b[${x + 1}G`;
    this._cursorRow = row;
    this._cursorColumn = x;
    return move;
  }

  // After a resize the terminal may have rewrapped what it showed, so the
  // region is erased from its estimated first row and drawn again.
  _afterResize(out) {
    const model = this._model;
    const { width: oldWidth, rows: oldRows } = this._size;
    this._mainResized = false;
    this._size = { width: model.width, rows: model.rows };
    if (this.fullscreen) {
      this._renderers.main.resize(model.width, model.rows);
      return;
    }
    if (this._live === 0) return;
    const cursorRow = this._cursorRow === UNKNOWN ? this._live - 1 : this._cursorRow;
    let up = cursorRow;
    if (model.width < oldWidth) {
      // A narrower terminal rewraps its lines and may push any of them into
      // its scrollback: the rows above the app's last frame (lines it
      // wrote and left) are left as the terminal shows them, and the
      // region starts again at the top of that frame.
      const first = Math.max(0, Math.min(cursorRow, this._model.frameTop - this._top));
      up = cursorRow - first + this._rewrappedRows(cursorRow, model.width, first);
      this._top += first;
    } else if (model.rows < oldRows) {
      // Rows the terminal pushed into its scrollback to keep the cursor on
      // a shorter screen count as committed; the region starts at the top.
      this._top += Math.max(0, cursorRow + 1 - model.rows);
    }
    // On a taller screen the region takes back rows of the frame above it,
    // from where the cursor is: a terminal that brings them back from its
    // scrollback shows them there, and on one that adds rows at the bottom
    // the move stops at the top row and the region is drawn from it.
    const back = model.rows > oldRows ? Math.max(0, Math.min(model.rows - this._live, this._top - model.main.first)) : 0;
    this._top -= back;
    up += back;
    out.push(up > 0 ? `\x1b[${up}A` : '', '\r\x1b[J');
    this._live = 0;
    this._usedWidths = null;
    this._cursorRow = 0;
    this._renderers.main.resize(model.width, 0);
  }

  // Extra terminal rows that the region's rows above the cursor take once
  // a narrower terminal rewraps them.
  _rewrappedRows(cursorRow, width, from = 0) {
    let extra = 0;
    const used = this._usedWidths ?? [];
    for (let r = from; r < Math.min(cursorRow, used.length); r++) {
      if (used[r] > width) extra += Math.ceil(used[r] / width) - 1;
    }
    return extra;
  }

  // The columns each region row uses, as the terminal shows them now.
  _measureRegion() {
    const main = this._model.main;
    const width = this._model.width;
    const used = [];
    if (this._live === 0) return used;
    const cells = main.view(this._top, this._top + this._live);
    for (let r = 0; r < this._live; r++) {
      let x = width - 1;
      for (; x >= 0; x--) {
        const p = WORDS * (r * width + x);
        if (cells[p] !== 0x20 || cells[p + 3] !== 0) break;
      }
      used.push(x + 1);
    }
    return used;
  }

  // end(): the last frame, then the terminal as the app would leave it: the
  // alternate screen left, the cursor shown at column 0 below the frame.
  _finish() {
    this._boundary(true);
    this._leave();
  }

  // Every way out (end, destroy, the process exiting without either):
  // the pen at the default, the alternate screen left, the cursor shown at
  // column 0 below the frame. Once.
  _leave() {
    if (this._ended) return;
    this._ended = true;
    const model = this._model;
    let text = RESET;
    if (this._realAlt) {
      text += ALT_OFF;
      this._realAlt = false;
    }
    if (!this.fullscreen && this._live > 0) {
      let last = model.height - 1;
      while (last > this._top && model.main.holds(last) && model.main.isBlank(model.main.at(last))) last--;
      const below = last + 1 - this._top;
      if (below < this._live) text += `${this._moveToRow(below)}\r`;
      else text += `${this._moveToRow(this._live - 1)}\r\n`;
    }
    text += SHOW;
    this._cancelTimers();
    this._giveBackWrites();
    this._stopAsking();
    liveWriters.delete(this);
    if (liveWriters.size === 0) process.off('exit', leaveAll);
    if (typeof this.output.off === 'function') {
      this.output.off('resize', this._onResize);
      this.output.off('drain', this._onDrain);
    }
    this._send(text);
  }
}

const sameRow = (a, ra, b, rb, stride) => sameCells(a, ra * stride, b, rb * stride, stride);

// The cells from word `from` to word `to` as a terminal leaves inserted
// lines: spaces in the default style.
function blankRows(cells, from, to) {
  for (let p = from; p < to; p += WORDS) {
    cells[p] = 0x20;
    cells[p + 1] = 0;
    cells[p + 2] = 0;
    cells[p + 3] = 0;
  }
}

// Whether a[p, p + length) and b[q, q + length) hold the same words,
// compared as bytes in one native call (a word at a time in JavaScript
// costs more than the rest of some frames).
function sameCells(a, p, b, q, length) {
  const left = Buffer.from(a.buffer, a.byteOffset + 4 * p, 4 * length);
  const right = Buffer.from(b.buffer, b.byteOffset + 4 * q, 4 * length);
  return left.equals(right);
}

// Columns that row r of cells uses: up to its last cell that is not a
// blank in default colours.
function usedWidth(cells, r, width) {
  const row = r * WORDS * width;
  for (let x = width - 1; x >= 0; x--) {
    const p = row + WORDS * x;
    if (cells[p] !== 0x20 || cells[p + 3] !== 0) return x + 1;
  }
  return 0;
}

function positive(value, fallback) {
  return Number.isInteger(value) && value > 0 ? value : fallback;
}

function defaultColors(output) {
  return typeof cellsModule.colorDepth === 'function' ? cellsModule.colorDepth(process.env, output) : 'truecolor';
}

function createTerminalWriter(options) {
  return new TerminalWriter(options);
}

module.exports = { createTerminalWriter, TerminalWriter };
