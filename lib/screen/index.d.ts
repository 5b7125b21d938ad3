// Type declarations for celldelta/screen: a full-screen terminal program's
// screen over celldelta, celldelta/cells and celldelta/input.
import type { Renderer, RendererOptions, TerminalGuardOptions } from '../../index.js';
import type { CellBuffer, Layout } from '../cells/index.js';
import type {
  InputStream, QueryOptions, TerminalFeatures,
  KeyEvent, MouseEvent, PasteEvent, FocusEvent, UnknownEvent,
  ModeEvent, CursorEvent, KeyboardFlagsEvent, DeviceAttributesEvent, VersionEvent, ColorEvent,
} from '../input/index.js';

/** The cursor shapes of DECSCUSR (`CSI Ps SP q`). */
export type CursorShape = 'block' | 'underline' | 'bar';

/** What `screen.cursor` takes; `null` hides the cursor. */
export interface CursorOptions {
  /** Column, from 0; held at the last column when beyond it. Default 0. */
  x?: number;
  /** Row, from 0; held at the last row when beyond it. Default 0. */
  y?: number;
  /** Default `true`: setting a cursor is asking to see it. */
  visible?: boolean;
  /** `null` (the default) leaves the terminal's own shape. */
  shape?: CursorShape | null;
  /** With a shape: blinking or steady; default `false`. */
  blink?: boolean;
}

/** The cursor as the screen keeps it (frozen). */
export interface Cursor {
  readonly x: number;
  readonly y: number;
  readonly visible: boolean;
  readonly shape: CursorShape | null;
  readonly blink: boolean;
}

export interface ScreenOptions extends TerminalGuardOptions {
  /** The cell layout of `screen.buffer` and `screen.renderer`; default `'basic'`. */
  layout?: Layout;
  /** As {@link RendererOptions.colors}; default `colorDepth(process.env, process.stdout)` of celldelta/cells. */
  colors?: RendererOptions['colors'];
  /**
   * As {@link RendererOptions.synchronized}; default false. `'auto'` asks the
   * terminal at start ({@link Screen.features}) and wraps updates in mode
   * 2026 from then on only where it reports the mode (or
   * `CELLDELTA_SYNCHRONIZED_OUTPUT=1` says so; `=0` says no).
   */
  synchronized?: boolean | 'auto';
  /** The most frames per second, at least 1000 / (2^31 − 1) (one frame in the longest delay a timer keeps); default 60. */
  fps?: number;
  /** Called at the start of every frame, to draw into `screen.buffer`. */
  draw?: (screen: Screen) => void;
  /** Where keys come from; default `process.stdin`. */
  input?: InputStream;
  /** As readInput's option; default 30 ms. */
  escapeTimeout?: number;
  /** As readInput's option; default 8 MiB. */
  maxPasteBytes?: number;
  /**
   * Default `true`: Ctrl+C ends the screen (reason `'interrupt'`) and sets
   * `process.exitCode` to 130 unless it was set; `false` passes it on as a key.
   */
  exitOnCtrlC?: boolean;
  /**
   * Default `true`: while the screen is up, the global console prints into
   * a store whose text is printed once the terminal is back (up to 1 MiB).
   */
  patchConsole?: boolean;
  /**
   * Default `true`: Ctrl+Z gives the terminal back and stops the process
   * (SIGTSTP); SIGCONT enters again and draws the screen whole. `false`
   * passes Ctrl+Z on as a key. SIGTSTP from outside suspends either way.
   */
  suspendOnCtrlZ?: boolean;
  /**
   * Draw a live region below the shell's prompt instead of on the alternate
   * screen (`altScreen: false` is the same). Default `false`.
   */
  inline?: boolean;
  /** Inline only: the region's height (at most the terminal's); default as many rows as the app draws. */
  rows?: number;
}

/** The states of {@link Screen.progress}. */
export type ProgressState = 'normal' | 'error' | 'indeterminate' | 'paused' | 'none';

/** What `screen.selection` takes: a rectangle of cells, each part default 0. */
export interface SelectionOptions {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
}

/** The selection as the screen keeps it (frozen). */
export interface Selection {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The terminal's new size, which buffer and renderer have already taken. */
export interface ResizeEvent {
  width: number;
  height: number;
}

/** See {@link ScreenEvents.lostFrame}. */
export interface LostFrameEvent {
  lostFrames: number;
}

/**
 * Why the screen ended: `end()`; Ctrl+C (`'interrupt'`, exit code 130); a signal (SIGTERM, SIGINT), raised again
 * afterwards unless the program listens for it too; the terminal hung up
 * (SIGHUP, or its input ended); an uncaught exception, printed after the
 * terminal is back; `process.exit()`.
 */
export type ScreenEndReason = 'end' | 'interrupt' | 'signal' | 'hangup' | 'exception' | 'exit';

export interface ScreenEndEvent {
  reason: ScreenEndReason;
  /** With `'signal'` and `'hangup'`. */
  signal?: 'SIGTERM' | 'SIGINT' | 'SIGHUP';
  /** With `'exception'`: what was thrown. */
  error?: unknown;
}

/** The events of a {@link Screen} and what their listeners get. */
export interface ScreenEvents {
  key: [event: KeyEvent];
  mouse: [event: MouseEvent];
  paste: [event: PasteEvent];
  focus: [event: FocusEvent];
  unknown: [event: UnknownEvent];
  mode: [event: ModeEvent];
  cursor: [event: CursorEvent];
  keyboardFlags: [event: KeyboardFlagsEvent];
  deviceAttributes: [event: DeviceAttributesEvent];
  version: [event: VersionEvent];
  color: [event: ColorEvent];
  /** Before the frame that draws the new size. */
  resize: [event: ResizeEvent];
  /** After each frame has been written, cursor included. */
  frame: [];
  /**
   * The frame could not all be written (a full disk, a closed pipe): the
   * renderer forgot it, so the next frame is drawn whole. `lostFrames` is the
   * renderer's count so far.
   */
  lostFrame: [event: LostFrameEvent];
  /** The terminal's colour scheme, after `enableColorSchemeUpdates()`. */
  colorScheme: [scheme: 'dark' | 'light'];
  /** The terminal was given back, and the process is about to stop. */
  suspend: [];
  /** Continued: the terminal is entered again; the next frame is drawn whole. */
  resume: [];
  /** Once, after the terminal was given back. */
  end: [event: ScreenEndEvent];
  /** The input stream failed while the terminal is still there. */
  error: [error: Error];
}

export type ScreenEventName = keyof ScreenEvents;

/**
 * A full-screen terminal program's screen (a Node.js EventEmitter). Making
 * one enters the terminal (a TerminalGuard with the options given), makes a
 * {@link Renderer} and a {@link CellBuffer} of the terminal's size, reads
 * input and draws a first frame. On SIGTERM, SIGINT and SIGHUP, on a hangup,
 * an uncaught exception or `process.exit()`, it gives the terminal back
 * before the process ends.
 *
 * @throws what TerminalGuard and Renderer throw for bad options or a missing
 *   terminal; `RangeError`/`TypeError` for `fps`, `draw` or `layout`; a
 *   `TypeError` (code `InvalidArg`) for an option name it does not know; an
 *   `Error` while another Screen is active (not yet ended).
 */
export declare class Screen {
  constructor(options?: ScreenOptions);

  /**
   * The renderer, always of the buffer's size. With `synchronized: 'auto'`
   * it is replaced once, when the answers turn synchronized output on (the
   * old one is disposed), so read it here each time rather than keeping it.
   */
  readonly renderer: Renderer;
  /** Whether updates are wrapped in mode 2026 now. */
  readonly synchronized: boolean;
  /**
   * With `synchronized: 'auto'`, the answers of the question asked at start,
   * settled once the renderer follows them; otherwise `null`.
   */
  readonly features: Promise<TerminalFeatures> | null;
  /** The cells of the next frame, always of the terminal's size. */
  readonly buffer: CellBuffer;
  readonly width: number;
  readonly height: number;
  /** True once the terminal was given back. */
  readonly ended: boolean;
  /** Whether the screen draws inline, below the shell's prompt. */
  readonly inline: boolean;
  /** True between a suspend (Ctrl+Z, SIGTSTP) and the resume. */
  readonly suspended: boolean;

  /**
   * A rectangle shown inverted over the cells (widened to whole wide
   * characters) without changing the buffer; `null` for none. Setting it
   * asks for a frame, except inside `draw`.
   * @throws {RangeError} a part that is not an integer >= 0.
   */
  get selection(): Selection | null;
  set selection(value: SelectionOptions | null | undefined);

  /** Placed after every frame; setting it asks for a frame. Hidden at first. */
  get cursor(): Cursor;
  set cursor(value: CursorOptions | null | undefined);

  /**
   * The next frame (asked for) draws every cell, to mend what something else
   * wrote to the terminal; a write through process.stdout or process.stderr
   * while the screen is up does it by itself.
   */
  repaint(): void;

  /**
   * The terminal's title (`OSC 2`), `null` at first. The first title pushes
   * the terminal's own (`CSI 22;0 t`); `null` and every way out pop it.
   * @throws {TypeError} not a string or null; `RangeError` control characters or more than 2048 bytes; `Error` after end.
   */
  get title(): string | null;
  set title(value: string | null);

  /**
   * A progress bar in the tab or taskbar (`OSC 9;4`), only where the
   * environment names a terminal that draws one; returns whether it was
   * written. Cleared on the way out.
   * @throws {RangeError} an unknown state, a percent outside 0 to 100 (an integer); `Error` after end.
   */
  progress(state: ProgressState, percent?: number): boolean;

  /**
   * A desktop notification (`OSC 99` for kitty, `OSC 777` for rxvt and foot,
   * `OSC 9` elsewhere; none in Windows Terminal or ConEmu); returns whether it
   * was written.
   * @throws {TypeError} not a string; `RangeError` control characters or more than 2048 bytes.
   */
  notify(text: string): boolean;

  /**
   * The text on the system clipboard (`OSC 52`; inside tmux also in its
   * passthrough form).
   * @throws {RangeError} more than 65536 bytes of UTF-8.
   */
  copy(text: string): void;

  /** Mode 2048 on: size reports in the input replace SIGWINCH. Off on the way out. */
  enableInBandResize(): void;

  /** Mode 2031 on: `'colorScheme'` events. Off on the way out. */
  enableColorSchemeUpdates(): void;

  /**
   * Inline: the text's lines above the live region, into the scrollback,
   * once, styled as its SGR says. On the alternate screen: kept and printed
   * after the end.
   * @throws {TypeError} not a string; `Error` after end.
   */
  log(text: string): void;

  /** Asks for a frame: all asked for before it starts share one frame. */
  requestFrame(): void;

  /**
   * queryTerminal of celldelta/input through the screen's reader: replies
   * answer it, all other input still arrives as events.
   */
  queryTerminal(options?: Omit<QueryOptions, 'input' | 'output'>): Promise<TerminalFeatures>;

  /**
   * Pushes kitty keyboard flags (`CSI > flags u`) now, for a terminal whose
   * answers report the protocol (`kittyKeyboard` not `null`); a second call
   * sets the flags of that entry instead (`CSI = flags ; 1 u`). They are
   * popped (`CSI < u`) on every way out, before the alternate screen is left.
   * @throws {RangeError} flags outside 1 to 255; `Error` after end.
   */
  enableKittyKeyboard(flags: number): void;

  /**
   * Gives the terminal back (once; later calls do nothing) and stops input
   * and frames.
   * @throws what TerminalGuard's leave() threw; the screen has ended all the same.
   */
  end(): void;

  on<E extends ScreenEventName>(event: E, listener: (...args: ScreenEvents[E]) => void): this;
  once<E extends ScreenEventName>(event: E, listener: (...args: ScreenEvents[E]) => void): this;
  off<E extends ScreenEventName>(event: E, listener: (...args: ScreenEvents[E]) => void): this;
  addListener<E extends ScreenEventName>(event: E, listener: (...args: ScreenEvents[E]) => void): this;
  removeListener<E extends ScreenEventName>(event: E, listener: (...args: ScreenEvents[E]) => void): this;
  removeAllListeners(event?: ScreenEventName): this;
  listenerCount(event: ScreenEventName): number;
  emit<E extends ScreenEventName>(event: E, ...args: ScreenEvents[E]): boolean;
}
