'use strict';
// Screen: one object for a full-screen terminal program. It enters the
// terminal, keeps a Renderer and a CellBuffer of the terminal's size in step
// through every resize, turns input into events, draws at most one frame per
// interval, places the cursor after each frame and gives the terminal back
// on every way out.
const { EventEmitter } = require('node:events');
const { Renderer, TerminalGuard } = require('celldelta');
const { CellBuffer } = require('celldelta/cells');
const { readInput } = require('celldelta/input');
const { checkScreenOptions, guardOptions, rendererOptions, readOptions } = require('./options.js');
const { FrameClock } = require('./frame-clock.js');
const { HIDDEN, HIDE, normaliseCursor, cursorAfterFrame } = require('./cursor.js');
const { installExits, reraise } = require('./exits.js');
const { terminalFds, detachLostTerminal, isLostTerminal } = require('./terminal.js');
const { OutputWatch } = require('./console-capture.js');
const { normaliseSelection, drawSelection } = require('./selection.js');
const { TerminalModes } = require('./terminal-modes.js');
const { JobControl } = require('./suspend.js');
const { isInterruptKey, isSuspendKey, setInterruptedExitCode } = require('./keys.js');
const { InlineSurface } = require('./inline.js');

// Events the screen emits itself; an input event of one of these types is
// not passed on under that name.
const OWN_EVENTS = new Set(['resize', 'frame', 'lostFrame', 'suspend', 'resume', 'colorScheme', 'end', 'error', 'newListener', 'removeListener']);

// The screen that has the terminal now. A second one would share its raw
// mode and its input, and whichever ended first would take both away from
// the other.
let active = null;

class Screen extends EventEmitter {
  #guard;
  #renderer;
  #buffer;
  #draw;
  #clock;
  #input;
  #reader = null;
  #uninstallExits = null;
  #terminalFds;
  #cursor = HIDDEN;
  #selection = null;
  #cursorShown = false;
  #shapeSent = null;
  #drawing = false;
  #ended = false;
  #rendererOptions;
  #features = null;
  #exitOnCtrlC;
  #suspendOnCtrlZ;
  #guardOptions;
  #inline = null; // the live region's writer, when inline
  #inlineRows = null;
  #inlineOptions = null;
  #output = new OutputWatch();
  #repaintDue = false;
  #modes = new TerminalModes({
    write: (text) => this.#renderer.writeRaw(text),
    suspended: () => this.#jobs.suspended,
    onInBandResize: () => process.off('SIGWINCH', this.#onResize),
  });

  #jobs = new JobControl({
    ended: () => this.#ended,
    leave: () => this.#leaveForStop(),
    failed: (failure) => this.#stopFailed(failure),
    stopped: () => this.emit('suspend'),
    enter: () => this.#enterAgain(),
    resumed: () => this.#resumed(),
  });

  constructor(options = {}) {
    super();
    const checked = checkScreenOptions(options);
    if (active !== null) throw new Error('Screen: another Screen is active; end() it before making a new one');
    this.#draw = checked.draw;
    this.#exitOnCtrlC = checked.exitOnCtrlC;
    this.#suspendOnCtrlZ = checked.suspendOnCtrlZ;
    this.#input = options.input ?? process.stdin;
    this.#terminalFds = terminalFds();
    this.#guardOptions = guardOptions(options, checked.inline);
    this.#guard = new TerminalGuard(this.#guardOptions);
    try {
      this.#setUp(options, checked);
    } catch (error) {
      this.#leaveQuietly();
      throw error;
    }
    active = this;
    this.#output.start({
      patchConsole: checked.patchConsole,
      onConsoleText: (stream, text) => this.#onConsoleText(stream, text),
      onForeignWrite: () => this.repaint(),
    });
    if (checked.autoSynchronized) this.#features = this.#askForSynchronized();
    this.requestFrame();
  }

  // Everything that lives inside the terminal once it is entered.
  #setUp(options, { inline, inlineRows, layout, fps }) {
    const { cols, rows: terminalRows } = this.#guard.getSize();
    this.#inlineRows = inlineRows;
    const rows = this.#heightFor(terminalRows);
    this.#rendererOptions = rendererOptions(options);
    this.#renderer = new Renderer(cols, rows, this.#rendererOptions);
    if (inline) this.#startInline();
    this.#buffer = layout === 'basic' ? new CellBuffer(cols, rows) : new CellBuffer(cols, rows, { layout, renderer: this.#tables() });
    this.#clock = new FrameClock(fps, () => this.#frame());
    this.#listen(options);
  }

  // The buffer's height on a terminal of `rows` rows: inline, a region of
  // `rows` rows at most, however the size became known, or as tall as the
  // terminal, of which the rows the app draws are shown.
  #heightFor(rows) {
    return this.#inlineRows === null ? rows : Math.min(this.#inlineRows, rows);
  }

  #startInline() {
    this.#inlineOptions = { colors: this.#rendererOptions.colors, synchronized: this.#rendererOptions.synchronized === true };
    this.#inline = this.#newInlineSurface();
  }

  #newInlineSurface() {
    return new InlineSurface({
      ...this.#inlineOptions,
      size: () => this.#guard.getSize(),
      write: (text) => this.#renderer.writeRaw(text),
    });
  }

  // Whether the screen draws inline, below the shell's prompt.
  get inline() {
    return this.#inline !== null;
  }

  get renderer() {
    return this.#renderer;
  }

  get buffer() {
    return this.#buffer;
  }

  get width() {
    return this.#buffer.width;
  }

  get height() {
    return this.#buffer.height;
  }

  get ended() {
    return this.#ended;
  }

  // Between Ctrl+Z (or SIGTSTP) and the SIGCONT that resumes the process.
  get suspended() {
    return this.#jobs.suspended;
  }

  get cursor() {
    return this.#cursor;
  }

  // Whether updates are wrapped in mode 2026 now.
  get synchronized() {
    return this.#rendererOptions.synchronized === true;
  }

  // The answers asked for at start, once the renderer follows them.
  get features() {
    return this.#features;
  }

  // Takes effect with the next frame, which this asks for; set while
  // drawing, with the frame being drawn.
  set cursor(value) {
    this.#cursor = normaliseCursor(value);
    if (!this.#drawing) this.requestFrame();
  }

  // Draws every cell with the next frame, whatever the renderer believes
  // is on screen: for after something else wrote to the terminal.
  repaint() {
    if (this.#ended) return;
    this.#repaintDue = true;
    this.requestFrame();
  }

  get selection() {
    return this.#selection;
  }

  // Shown inverted over the cells from the next frame on; the buffer's
  // cells stay as the program drew them.
  set selection(value) {
    this.#selection = normaliseSelection(value);
    if (!this.#drawing) this.requestFrame();
  }

  get title() {
    return this.#modes.title;
  }

  // The terminal's title from before is pushed with the first title and
  // popped on every way out; null pops it now.
  set title(value) {
    this.#checkLive('title');
    this.#modes.setTitle(value);
  }

  // A progress bar in the tab or taskbar, where the terminal is known to
  // draw one; false where nothing was written. Cleared on every way out.
  progress(state, percent = 0) {
    this.#checkLive('progress');
    return this.#modes.progress(state, percent);
  }

  // A desktop notification, in the form the terminal takes; false where
  // none is known to be harmless.
  notify(text) {
    this.#checkLive('notify');
    return this.#modes.notify(text);
  }

  // Puts text on the system clipboard through the terminal (OSC 52), which
  // may ask the user first or not take it at all: nothing comes back.
  copy(text) {
    this.#checkLive('copy');
    this.#modes.copy(text);
  }

  // For a terminal whose answers report mode 2048: it then reports its size
  // in the input, in order with the keys, and SIGWINCH is no longer asked.
  enableInBandResize() {
    this.#checkLive('enableInBandResize');
    this.#modes.enableInBandResize();
  }

  // For a terminal whose answers report mode 2031: 'colorScheme' events
  // tell the scheme now and each change.
  enableColorSchemeUpdates() {
    this.#checkLive('enableColorSchemeUpdates');
    this.#modes.enableColorSchemeUpdates();
  }

  #checkLive(what) {
    if (this.#ended) throw new Error(`Screen: ${what} after end()`);
  }

  // Lines above the live region, into the scrollback, once (inline); on the
  // alternate screen they are kept and printed after the end, as the
  // console's text is.
  log(text) {
    this.#checkLive('log');
    if (typeof text !== 'string') throw new TypeError(`Screen: log text must be a string, got ${typeof text}`);
    this.#onConsoleText('stdout', text.endsWith('\n') ? text : `${text}\n`);
  }

  #onConsoleText(stream, text) {
    if (this.#inline !== null && !this.#jobs.suspended) this.#inline.log(text);
    else this.#output.keep(stream, text);
  }

  // Everything asked between two frames is drawn by the one frame.
  requestFrame() {
    if (!this.#ended) this.#clock.request();
  }

  // Asked through the screen's own reader, so that replies answer it and
  // everything else still arrives as events.
  queryTerminal(options) {
    if (this.#ended) return Promise.reject(new Error('Screen: queryTerminal after end()'));
    return this.#reader.queryTerminal({ ...options, output: { write: (text) => this.#renderer.writeRaw(text) } });
  }

  // For a terminal that said it knows the protocol; the guard knows nothing
  // of these flags, so the screen takes them off itself on the way out.
  enableKittyKeyboard(flags) {
    if (!Number.isInteger(flags) || flags < 1 || flags > 255) {
      throw new RangeError(`Screen: kitty keyboard flags must be an integer from 1 to 255, got ${String(flags)}`);
    }
    if (this.#ended) throw new Error('Screen: enableKittyKeyboard after end()');
    this.#modes.enableKittyKeyboard(flags);
  }

  // Gives the terminal back, once; throws what the guard's leave() threw.
  end() {
    const failure = this.#restore({ reason: 'end' });
    if (failure) throw failure;
  }

  // The buffer reaches its links and clusters through the renderer of the
  // moment, so that the renderer can be replaced under it.
  #tables() {
    return {
      layout: 'rgb',
      hyperlink: (uri) => this.#renderer.hyperlink(uri),
      grapheme: (text) => this.#renderer.grapheme(text),
      clearTexts: () => this.#renderer.clearTexts(),
    };
  }

  // Mode 2026 only where the terminal says it has it: one that does not know
  // it may show the bytes or misdraw. The environment's word is in the answers.
  async #askForSynchronized() {
    const features = await this.queryTerminal();
    if (features.synchronizedOutput && !this.#ended && !this.synchronized) {
      try {
        this.#replaceRenderer({ synchronized: true });
      } catch {
        // no memory for a second renderer: the first one goes on unwrapped
      }
    }
    return features;
  }

  // The renderer's options are its own for life, so a change of them is a
  // new renderer. It believes nothing is on screen, so the next frame is
  // drawn whole, and the buffer's links and clusters move into its tables.
  #replaceRenderer(changes) {
    const old = this.#renderer;
    const options = { ...this.#rendererOptions, ...changes };
    this.#renderer = new Renderer(old.width, old.height, options);
    this.#rendererOptions = options;
    if (this.#buffer.layout === 'rgb') this.#buffer.clearTexts();
    old.dispose();
    this.requestFrame();
  }

  #listen(options) {
    this.#reader = readInput(this.#input, (event) => this.#onInput(event), readOptions(options));
    process.on('SIGWINCH', this.#onResize);
    this.#jobs.listen();
    this.#uninstallExits = installExits({
      signal: (signal) => this.#onSignal(signal),
      exception: (error) => this.#restore({ reason: 'exception', error }),
      exit: () => this.#restore({ reason: 'exit' }),
    });
  }

  #onInput(event) {
    if (event.type === 'unknown' && this.#onReport(event.sequence)) return;
    if (event.type === 'end') this.#onInputEnd(event.error);
    else if (this.#exitOnCtrlC && isInterruptKey(event)) this.#interrupt();
    else if (this.#suspendOnCtrlZ && isSuspendKey(event) && this.#jobs.mayStop()) this.#jobs.suspend();
    else if (!OWN_EVENTS.has(event.type)) this.emit(event.type, event);
  }

  // The reports of the modes the screen turned on; true when it was one.
  #onReport(sequence) {
    const report = this.#modes.report(sequence);
    if (report === null) return false;
    if (report.colorScheme !== undefined) this.emit('colorScheme', report.colorScheme);
    else if (!this.#jobs.suspended) this.#resizeIfChanged(report.size);
    return true;
  }

  // A terminal in raw mode ends its input only when it hangs up; any other
  // stream may simply end, or fail, which is the program's to hear.
  #onInputEnd(error) {
    if (isLostTerminal(this.#input, error)) this.#onSignal('SIGHUP');
    else if (error) this.emit('error', error);
  }

  // In raw mode Ctrl+C is a key, not SIGINT; the program ends as if it were
  // the signal, but through its own turn of the event loop, so that what it
  // does on 'end' still runs.
  #interrupt() {
    const failure = this.#restore({ reason: 'interrupt' });
    setInterruptedExitCode();
    if (failure) this.emit('error', failure);
  }

  // The terminal is left as end() leaves it, for the shell.
  #leaveForStop() {
    this.#input.pause?.();
    this.#writeUndo();
    return this.#leaveQuietly();
  }

  #stopFailed(failure) {
    this.#restore({ reason: 'end' });
    this.emit('error', failure);
  }

  // False where there is no terminal to come back to (the shell went away
  // meanwhile).
  #enterAgain() {
    try {
      this.#guard = new TerminalGuard(this.#guardOptions);
      return true;
    } catch (error) {
      this.#restore({ reason: 'hangup', signal: 'SIGHUP' });
      this.emit('error', error);
      return false;
    }
  }

  // The terminal is entered again with all the screen had turned on.
  #resumed() {
    this.#shapeSent = null;
    // A new region below what the shell wrote meanwhile, with what was
    // logged while the process was stopped above it.
    if (this.#inline !== null) {
      this.#inline = this.#newInlineSurface();
      for (const [, text] of this.#output.take()) this.#inline.log(text);
    }
    this.#cursorShown = false;
    this.#writeRedo();
    this.#input.resume?.();
    this.emit('resume');
    // The size may have changed while the process was stopped, and what
    // the shell drew is on the screen now.
    this.#resizeIfChanged(this.#guard.getSize());
    this.repaint();
  }

  #onSignal(signal) {
    try {
      this.#restore({ reason: signal === 'SIGHUP' ? 'hangup' : 'signal', signal });
    } finally {
      if (signal === 'SIGHUP') detachLostTerminal(this.#terminalFds);
      reraise(signal);
    }
  }

  #onResize = () => {
    let size;
    try {
      size = this.#guard.getSize();
    } catch {
      return; // the terminal is going away; its hangup ends the screen
    }
    this.#resize(size.cols, this.#heightFor(size.rows));
  };

  #resizeIfChanged({ cols, rows }) {
    const height = this.#heightFor(rows);
    if (cols !== this.width || height !== this.height) this.#resize(cols, height);
  }

  // Renderer and buffer change together or not at all. Resizing to the same
  // size still redraws everything, which repairs what the terminal did.
  #resize(width, height) {
    const old = { width: this.#renderer.width, height: this.#renderer.height };
    this.#renderer.resize(width, height);
    try {
      this.#buffer.resize(width, height);
    } catch (error) {
      this.#renderer.resize(old.width, old.height);
      throw error;
    }
    this.#inline?.resized();
    this.emit('resize', { width, height });
    this.requestFrame();
  }

  // One frame: the program draws into the buffer, the renderer or the live
  // region writes what changed, then 'frame' is told.
  #frame() {
    if (this.#ended || this.#jobs.suspended) return;
    this.#runDraw();
    if (this.#ended) return; // draw may end the screen
    if (this.#inline === null) this.#fullScreenFrame();
    else this.#inlineFrame();
    this.emit('frame');
  }

  #runDraw() {
    this.#drawing = true;
    try {
      this.#draw?.(this);
    } finally {
      this.#drawing = false;
    }
  }

  #fullScreenFrame() {
    const renderer = this.#renderer;
    // A renderer resized to its own size forgets what it drew.
    if (this.#repaintDue) renderer.resize(renderer.width, renderer.height);
    this.#repaintDue = false;
    // The cursor would flicker along the drawing.
    if (this.#cursorShown) renderer.writeRaw(HIDE);
    const lostBefore = renderer.lostFrames;
    this.#withSelection(() => renderer.render(this.#buffer));
    this.#placeCursor(renderer);
    // The renderer forgot the frame it could not write; the next one is
    // drawn whole, and the program decides when that is.
    if (renderer.lostFrames !== lostBefore) this.emit('lostFrame', { lostFrames: renderer.lostFrames });
  }

  // A repaint comes after the frame, so that the region it draws whole is
  // the one now due.
  #inlineFrame() {
    this.#withSelection(() => this.#inline.frame(this.#buffer, this.#inlineRows, this.#cursor));
    if (this.#repaintDue) this.#inline.repaint();
    this.#repaintDue = false;
  }

  // The selection is in the cells for the one render only.
  #withSelection(render) {
    const undoSelection = this.#selection === null ? null : drawSelection(this.#buffer, this.#selection);
    try {
      render();
    } finally {
      undoSelection?.();
    }
  }

  #placeCursor(renderer) {
    const placed = cursorAfterFrame(this.#cursor, renderer.width, renderer.height, this.#shapeSent);
    if (placed.bytes) renderer.writeRaw(placed.bytes);
    this.#shapeSent = placed.shapeSent;
    this.#cursorShown = placed.bytes !== '';
  }

  // Every way out comes here; only the first does anything. Returns what
  // leave() threw, if it threw.
  #restore(detail) {
    if (this.#ended) return null;
    this.#ended = true;
    if (active === this) active = null;
    this.#stopListening();
    // Suspended, the terminal was given back already.
    if (!this.#jobs.suspended) this.#writeUndo();
    this.#output.stop();
    const failure = this.#leaveQuietly();
    // A terminal that hung up would fail the writes later, as an error event.
    if (detail.reason !== 'hangup') this.#output.printKept();
    this.emit('end', detail);
    // Only now: a second signal (a hangup comes from the kernel and from the
    // shell) that found no listener would end the process before the
    // program heard of the end.
    this.#uninstallExits?.();
    return failure;
  }

  #stopListening() {
    this.#clock?.stop();
    this.#reader?.();
    process.off('SIGWINCH', this.#onResize);
    this.#jobs.close();
  }

  // What the screen turned on comes off before leave() switches back.
  #writeUndo() {
    this.#endInline();
    const undo = this.#modes.undo(this.#shapeSent !== null);
    if (!undo) return;
    try {
      this.#renderer.writeRaw(undo);
    } catch {
      // leave() reports a terminal that cannot be written
    }
  }

  // The last frame stays, the cursor below it and the pen at the default.
  #endInline() {
    if (this.#inline === null) return;
    try {
      this.#inline.end();
    } catch {
      // leave() reports a terminal that cannot be written
    }
  }

  // What the screen had turned on, again after a suspend.
  #writeRedo() {
    const redo = this.#modes.redo();
    if (redo) this.#renderer.writeRaw(redo);
  }

  #leaveQuietly() {
    try {
      this.#guard.leave();
      return null;
    } catch (error) {
      return error;
    }
  }
}

module.exports = { Screen };
