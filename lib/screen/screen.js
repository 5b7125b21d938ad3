'use strict';
// Screen: one object for a full-screen terminal program. It enters the
// terminal, keeps a Renderer and a CellBuffer of the terminal's size in step
// through every resize, turns input into events, draws at most one frame per
// interval, places the cursor after each frame and gives the terminal back
// on every way out.
const { EventEmitter } = require('node:events');
const os = require('node:os');
const { Renderer, TerminalGuard } = require('celldelta');
const { CellBuffer, colorDepth } = require('celldelta/cells');
const { readInput } = require('celldelta/input');
const { FrameClock } = require('./frame-clock.js');
const { HIDDEN, HIDE, DEFAULT_SHAPE, normaliseCursor, cursorAfterFrame } = require('./cursor.js');
const { installExits, reraise } = require('./exits.js');
const { terminalFds, detachLostTerminal, isLostTerminal } = require('./terminal.js');
const { captureConsole, KeptOutput, watchForeignWrites } = require('./console-capture.js');
const { normaliseSelection, drawSelection } = require('./selection.js');
const features = require('./terminal-features.js');
const { InlineSurface } = require('./inline.js');

const DEFAULT_FPS = 60;
const LAYOUTS = ['basic', 'rgb'];
const POP_KEYBOARD_FLAGS = '\x1b[<u';
// Events the screen emits itself; an input event of one of these types is
// not passed on under that name.
const OWN_EVENTS = new Set(['resize', 'frame', 'lostFrame', 'suspend', 'resume', 'colorScheme', 'end', 'error', 'newListener', 'removeListener']);

// The exit status of a program that Ctrl+C ended, as a shell reports one
// that SIGINT ended (128 + 2).
const INTERRUPTED_EXIT_CODE = 130;

const isCtrl = (event, letter) =>
  event.type === 'key' && event.key === letter && event.ctrl && !event.alt && !event.shift &&
  !event.super && !event.meta && event.action !== 'release';

const OPTION_NAMES = [
  'mouse', 'altScreen', 'bracketedPaste', 'focusEvents', 'kittyKeyboard',
  'layout', 'colors', 'synchronized', 'fps', 'draw', 'input', 'escapeTimeout', 'maxPasteBytes',
  'exitOnCtrlC', 'suspendOnCtrlZ', 'patchConsole', 'inline', 'rows',
];

// A misspelt option would otherwise be ignored, as the guard's and the
// renderer's are not.
function refuseUnknownOptions(options) {
  for (const name of Object.keys(options)) {
    if (!OPTION_NAMES.includes(name)) {
      const error = new TypeError(`Screen has no option ${JSON.stringify(name)}`);
      error.code = 'InvalidArg';
      throw error;
    }
  }
}

function checkFlag(options, name) {
  const value = options[name] ?? true;
  if (typeof value !== 'boolean') throw new TypeError(`Screen: ${name} must be a boolean, got ${typeof value}`);
  return value;
}

function checkOptions({ fps = DEFAULT_FPS, draw = null, layout = 'basic', synchronized }) {
  if (typeof fps !== 'number' || !(fps > 0) || fps === Infinity) {
    throw new RangeError(`Screen: fps must be a number of frames per second above 0, got ${String(fps)}`);
  }
  if (draw !== null && typeof draw !== 'function') throw new TypeError('Screen: draw must be a function');
  if (!LAYOUTS.includes(layout)) throw new RangeError(`Screen: layout must be 'basic' or 'rgb', got ${String(layout)}`);
  if (![undefined, true, false, 'auto'].includes(synchronized)) {
    throw new TypeError(`Screen: synchronized must be true, false or 'auto', got ${String(synchronized)}`);
  }
  return { fps, draw, layout, autoSynchronized: synchronized === 'auto' };
}

const guardOptions = ({ mouse = false, bracketedPaste = true, focusEvents = false, kittyKeyboard = 0 }, inline) =>
  ({ mouse, altScreen: !inline, bracketedPaste, focusEvents, kittyKeyboard });

// Inline: below the shell's prompt, not on the alternate screen, and
// `altScreen: false` means the same. `rows` is the live region's height.
function checkInline({ inline = false, altScreen = true, rows }) {
  if (typeof inline !== 'boolean') throw new TypeError(`Screen: inline must be a boolean, got ${typeof inline}`);
  if (typeof altScreen !== 'boolean') throw new TypeError(`Screen: altScreen must be a boolean, got ${typeof altScreen}`);
  const isInline = inline || !altScreen;
  if (rows !== undefined) {
    if (!isInline) throw new TypeError('Screen: rows is an option of an inline screen');
    if (!Number.isInteger(rows) || rows < 1 || rows > 0xffff) {
      throw new RangeError(`Screen: rows must be an integer from 1 to 65535, got ${String(rows)}`);
    }
  }
  return { inline: isInline, rows: rows ?? null };
}

// The screen owns whole rows of the terminal, so the compact encoder may
// scroll them. Colours are what the terminal the frames go to says it shows,
// by the same conventions the writer follows.
function rendererOptions({ layout = 'basic', synchronized, colors }) {
  const options = { layout, compact: true, fullWidth: true };
  if (typeof synchronized === 'boolean') options.synchronized = synchronized;
  options.colors = colors ?? colorDepth(process.env, process.stdout);
  return options;
}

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
  #title = null;
  #progress = null;
  #inBandResize = false;
  #colorSchemeUpdates = false;
  #cursorShown = false;
  #shapeSent = null;
  #drawing = false;
  #ended = false;
  #rendererOptions;
  #features = null;
  #keyboardFlags = 0;
  #exitOnCtrlC;
  #patchConsole;
  #suspendOnCtrlZ;
  #guardOptions;
  #suspended = false;
  #keepAlive = null;
  #inline = null; // the live region's writer, when inline
  #inlineRows = null;
  #inlineOptions = null;
  #restoreConsole = null;
  #unwatchWrites = null;
  #kept = new KeptOutput();
  #repaintDue = false;

  constructor(options = {}) {
    super();
    if (options === null || typeof options !== 'object') throw new TypeError('Screen: options must be an object');
    refuseUnknownOptions(options);
    const { fps, draw, layout, autoSynchronized } = checkOptions(options);
    this.#exitOnCtrlC = checkFlag(options, 'exitOnCtrlC');
    this.#patchConsole = checkFlag(options, 'patchConsole');
    this.#suspendOnCtrlZ = checkFlag(options, 'suspendOnCtrlZ');
    const { inline, rows: inlineRows } = checkInline(options);
    if (active !== null) throw new Error('Screen: another Screen is active; end() it before making a new one');
    this.#draw = draw;
    this.#input = options.input ?? process.stdin;
    this.#terminalFds = terminalFds();
    this.#guardOptions = guardOptions(options, inline);
    this.#guard = new TerminalGuard(this.#guardOptions);
    try {
      const { cols } = this.#guard.getSize();
      const rows = this.#bufferRows(inline, inlineRows);
      this.#rendererOptions = rendererOptions(options);
      this.#renderer = new Renderer(cols, rows, this.#rendererOptions);
      if (inline) {
        this.#inlineRows = inlineRows;
        this.#inlineOptions = { colors: this.#rendererOptions.colors, synchronized: this.#rendererOptions.synchronized === true };
        this.#inline = this.#newInlineSurface();
      }
      this.#buffer = layout === 'basic' ? new CellBuffer(cols, rows) : new CellBuffer(cols, rows, { layout, renderer: this.#tables() });
      this.#clock = new FrameClock(fps, () => this.#frame());
      this.#listen(options);
    } catch (error) {
      this.#leaveQuietly();
      throw error;
    }
    active = this;
    this.#watchOutput();
    if (autoSynchronized) this.#features = this.#askForSynchronized();
    this.requestFrame();
  }

  // Inline, a region of `rows` rows, or as tall as the terminal, of which
  // the rows the app draws are shown.
  #bufferRows(inline, inlineRows) {
    const { rows } = this.#guard.getSize();
    return inline && inlineRows !== null ? Math.min(inlineRows, rows) : rows;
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
    return this.#suspended;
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
    return this.#title;
  }

  // The terminal's title from before is pushed with the first title and
  // popped on every way out; null pops it now.
  set title(value) {
    this.#checkLive('title');
    if (value === null) {
      if (this.#title !== null && !this.#suspended) this.#renderer.writeRaw(features.POP_TITLE);
      this.#title = null;
      return;
    }
    const text = features.checkText('title', value, features.MAX_TEXT_BYTES, true);
    if (!this.#suspended) this.#renderer.writeRaw((this.#title === null ? features.PUSH_TITLE : '') + features.titleSequence(text));
    this.#title = text;
  }

  // A progress bar in the tab or taskbar, where the terminal is known to
  // draw one; false where nothing was written. Cleared on every way out.
  progress(state, percent = 0) {
    this.#checkLive('progress');
    const sequence = features.progressSequence(state, percent);
    if (!features.takesProgress(process.env)) return false;
    if (!this.#suspended) this.#renderer.writeRaw(sequence);
    this.#progress = state === 'none' ? null : sequence;
    return true;
  }

  // A desktop notification, in the form the terminal takes; false where
  // none is known to be harmless.
  notify(text) {
    this.#checkLive('notify');
    const sequence = features.notificationSequence(process.env, features.checkText('notify text', text, features.MAX_TEXT_BYTES, true));
    if (sequence === null || this.#suspended) return false;
    this.#renderer.writeRaw(sequence);
    return true;
  }

  // Puts text on the system clipboard through the terminal (OSC 52), which
  // may ask the user first or not take it at all: nothing comes back.
  copy(text) {
    this.#checkLive('copy');
    const sequence = features.copySequence(process.env, features.checkText('copied text', text, features.MAX_COPY_BYTES, false));
    if (!this.#suspended) this.#renderer.writeRaw(sequence);
  }

  // For a terminal whose answers report mode 2048: it then reports its size
  // in the input, in order with the keys, and SIGWINCH is no longer asked.
  enableInBandResize() {
    this.#checkLive('enableInBandResize');
    if (this.#inBandResize) return;
    this.#inBandResize = true;
    process.off('SIGWINCH', this.#onResize);
    if (!this.#suspended) this.#renderer.writeRaw(features.IN_BAND_RESIZE_ON);
  }

  // For a terminal whose answers report mode 2031: 'colorScheme' events
  // tell the scheme now and each change.
  enableColorSchemeUpdates() {
    this.#checkLive('enableColorSchemeUpdates');
    if (this.#colorSchemeUpdates) return;
    this.#colorSchemeUpdates = true;
    if (!this.#suspended) this.#renderer.writeRaw(features.COLOR_SCHEME_ON);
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
    if (this.#inline !== null && !this.#suspended) this.#inline.log(text);
    else this.#kept.add(stream, text);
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
    // A second call changes the flags of the entry already pushed.
    this.#renderer.writeRaw(this.#keyboardFlags === 0 ? `\x1b[>${flags}u` : `\x1b[=${flags};1u`);
    this.#keyboardFlags = flags;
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

  #watchOutput() {
    if (this.#patchConsole) this.#restoreConsole = captureConsole((stream, text) => this.#onConsoleText(stream, text));
    this.#unwatchWrites = watchForeignWrites(() => this.repaint());
  }

  // Before the terminal is given back, so that nothing printed from here on
  // is kept or repaints; what was kept is printed once it is back.
  #unwatchOutput() {
    this.#unwatchWrites?.();
    this.#restoreConsole?.();
    this.#unwatchWrites = null;
    this.#restoreConsole = null;
  }

  #listen({ escapeTimeout, maxPasteBytes }) {
    const readOptions = {};
    if (escapeTimeout !== undefined) readOptions.escapeTimeout = escapeTimeout;
    if (maxPasteBytes !== undefined) readOptions.maxPasteBytes = maxPasteBytes;
    this.#reader = readInput(this.#input, (event) => this.#onInput(event), readOptions);
    process.on('SIGWINCH', this.#onResize);
    process.on('SIGTSTP', this.#onStop);
    this.#uninstallExits = installExits({
      signal: (signal) => this.#onSignal(signal),
      exception: (error) => this.#restore({ reason: 'exception', error }),
      exit: () => this.#restore({ reason: 'exit' }),
    });
  }

  #onInput(event) {
    if (event.type === 'unknown' && this.#onReport(event.sequence)) return;
    if (event.type === 'end') this.#onInputEnd(event.error);
    else if (this.#exitOnCtrlC && isCtrl(event, 'c')) this.#interrupt();
    else if (this.#suspendOnCtrlZ && isCtrl(event, 'z') && this.#mayStop()) this.#suspend();
    else if (!OWN_EVENTS.has(event.type)) this.emit(event.type, event);
  }

  // The reports of the modes the screen turned on; true when it was one.
  #onReport(sequence) {
    if (this.#inBandResize) {
      const size = features.inBandSize(sequence);
      if (size !== null) {
        if (!this.#suspended && (size.cols !== this.width || size.rows !== this.height)) this.#resize(size.cols, size.rows);
        return true;
      }
    }
    if (this.#colorSchemeUpdates) {
      const scheme = features.colorScheme(sequence);
      if (scheme !== null) {
        this.emit('colorScheme', scheme);
        return true;
      }
    }
    return false;
  }

  // A terminal in raw mode ends its input only when it hangs up; any other
  // stream may simply end, or fail, which is the program's to hear.
  #onInputEnd(error) {
    if (isLostTerminal(this.#input, error)) this.#onSignal('SIGHUP');
    else if (error) this.emit('error', error);
  }

  // In raw mode Ctrl+C is a key, not SIGINT; the program ends as if it were
  // the signal, but through its own turn of the event loop, so that what it
  // does on 'end' still runs. An exit code set already is the program's.
  #interrupt() {
    const failure = this.#restore({ reason: 'interrupt' });
    if (process.exitCode === undefined) process.exitCode = INTERRUPTED_EXIT_CODE;
    if (failure) this.emit('error', failure);
  }

  // A program that listens for SIGTSTP itself decides what a stop is; a
  // system without job control signals (Windows) has no stop to make.
  #mayStop() {
    if (os.constants.signals.SIGTSTP === undefined) return false;
    return process.listeners('SIGTSTP').every((listener) => listener === this.#onStop);
  }

  #onStop = () => {
    if (this.#mayStop()) this.#suspend();
  };

  // The terminal is left as end() leaves it, for the shell, and the process
  // stops as SIGTSTP's default action stops it: our listener is taken off so
  // that the default is back for the signal raised. The process goes on
  // inside kill() once continued; SIGCONT then enters again.
  #suspend() {
    if (this.#ended || this.#suspended) return;
    this.#suspended = true;
    this.#input.pause?.();
    this.#writeUndo();
    const failure = this.#leaveQuietly();
    if (failure) {
      this.#restore({ reason: 'end' });
      this.emit('error', failure);
      return;
    }
    this.emit('suspend');
    // Signal listeners keep no process alive, and with input paused nothing
    // else may: the process would end as soon as it was continued.
    this.#keepAlive = setInterval(() => {}, 0x7fffffff);
    process.once('SIGCONT', this.#onContinue);
    process.off('SIGTSTP', this.#onStop);
    try {
      process.kill(process.pid, 'SIGTSTP');
    } finally {
      if (!this.#ended) process.on('SIGTSTP', this.#onStop);
    }
  }

  #onContinue = () => {
    if (this.#ended || !this.#suspended) return;
    clearInterval(this.#keepAlive);
    try {
      this.#guard = new TerminalGuard(this.#guardOptions);
    } catch (error) {
      // No terminal to come back to (the shell went away meanwhile).
      this.#restore({ reason: 'hangup', signal: 'SIGHUP' });
      this.emit('error', error);
      return;
    }
    this.#suspended = false;
    this.#shapeSent = null;
    // A new region below what the shell wrote meanwhile, with what was
    // logged while the process was stopped above it.
    if (this.#inline !== null) {
      this.#inline = this.#newInlineSurface();
      for (const [, text] of this.#kept.take()) this.#inline.log(text);
    }
    this.#cursorShown = false;
    this.#writeRedo();
    this.#input.resume?.();
    this.emit('resume');
    // The size may have changed while the process was stopped, and what
    // the shell drew is on the screen now.
    const { cols, rows } = this.#guard.getSize();
    if (cols !== this.width || rows !== this.height) this.#resize(cols, rows);
    this.repaint();
  };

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
    this.#resize(size.cols, this.#inline === null ? size.rows : this.#bufferRows(true, this.#inlineRows));
  };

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

  #frame() {
    if (this.#ended || this.#suspended) return;
    this.#drawing = true;
    try {
      this.#draw?.(this);
    } finally {
      this.#drawing = false;
    }
    if (this.#ended) return; // draw may end the screen
    if (this.#inline !== null) {
      this.#inlineFrame();
      return;
    }
    const renderer = this.#renderer;
    // A renderer resized to its own size forgets what it drew.
    if (this.#repaintDue) renderer.resize(renderer.width, renderer.height);
    this.#repaintDue = false;
    // The cursor would flicker along the drawing.
    if (this.#cursorShown) renderer.writeRaw(HIDE);
    const lostBefore = renderer.lostFrames;
    const undoSelection = this.#selection === null ? null : drawSelection(this.#buffer, this.#selection);
    try {
      renderer.render(this.#buffer);
    } finally {
      undoSelection?.();
    }
    const placed = cursorAfterFrame(this.#cursor, renderer.width, renderer.height, this.#shapeSent);
    if (placed.bytes) renderer.writeRaw(placed.bytes);
    this.#shapeSent = placed.shapeSent;
    this.#cursorShown = placed.bytes !== '';
    // The renderer forgot the frame it could not write; the next one is
    // drawn whole, and the program decides when that is.
    if (renderer.lostFrames !== lostBefore) this.emit('lostFrame', { lostFrames: renderer.lostFrames });
    this.emit('frame');
  }

  #inlineFrame() {
    if (this.#repaintDue) this.#inline.repaint();
    this.#repaintDue = false;
    const undoSelection = this.#selection === null ? null : drawSelection(this.#buffer, this.#selection);
    try {
      this.#inline.frame(this.#buffer, this.#inlineRows, this.#cursor);
    } finally {
      undoSelection?.();
    }
    this.emit('frame');
  }

  // Every way out comes here; only the first does anything. Returns what
  // leave() threw, if it threw.
  #restore(detail) {
    if (this.#ended) return null;
    this.#ended = true;
    if (active === this) active = null;
    this.#clock?.stop();
    this.#reader?.();
    process.off('SIGWINCH', this.#onResize);
    process.off('SIGTSTP', this.#onStop);
    process.off('SIGCONT', this.#onContinue);
    clearInterval(this.#keepAlive);
    // Suspended, the terminal was given back already.
    if (!this.#suspended) this.#writeUndo();
    this.#unwatchOutput();
    const failure = this.#leaveQuietly();
    // A terminal that hung up would fail the writes later, as an error event.
    if (detail.reason !== 'hangup') this.#printKept();
    this.emit('end', detail);
    // Only now: a second signal (a hangup comes from the kernel and from the
    // shell) that found no listener would end the process before the
    // program heard of the end.
    this.#uninstallExits?.();
    return failure;
  }

  // The keyboard flags belong to the alternate screen, so they come off
  // before leave() switches back.
  #writeUndo() {
    // The last frame stays, the cursor below it and the pen at the default.
    if (this.#inline !== null) {
      try {
        this.#inline.end();
      } catch {
        // leave() reports a terminal that cannot be written
      }
    }
    const undo = (this.#keyboardFlags !== 0 ? POP_KEYBOARD_FLAGS : '') + (this.#shapeSent !== null ? DEFAULT_SHAPE : '') +
      (this.#inBandResize ? features.IN_BAND_RESIZE_OFF : '') +
      (this.#colorSchemeUpdates ? features.COLOR_SCHEME_OFF : '') +
      (this.#progress !== null ? features.CLEAR_PROGRESS : '') +
      (this.#title !== null ? features.POP_TITLE : '');
    if (!undo) return;
    try {
      this.#renderer.writeRaw(undo);
    } catch {
      // leave() reports a terminal that cannot be written
    }
  }

  // What the screen had turned on, again after a suspend.
  #writeRedo() {
    const redo = (this.#keyboardFlags !== 0 ? `\x1b[>${this.#keyboardFlags}u` : '') +
      (this.#inBandResize ? features.IN_BAND_RESIZE_ON : '') +
      (this.#colorSchemeUpdates ? features.COLOR_SCHEME_ON : '') +
      (this.#progress ?? '') +
      (this.#title !== null ? features.PUSH_TITLE + features.titleSequence(this.#title) : '');
    if (redo) this.#renderer.writeRaw(redo);
  }

  #printKept() {
    try {
      this.#kept.flush();
    } catch {
      // nothing left to tell it on
    }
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
