// Type declarations for celldelta/ansi: string frames into cell diffs.
import type { CellBuffer } from '../cells/index.js';

/** Where putAnsi stopped: the column after the last cell written and the row of the last line. */
export interface AnsiPosition {
  x: number;
  y: number;
}

/**
 * Writes text carrying SGR and OSC 8 into an rgb-layout buffer from column
 * `x` of row `y`. Every line (at `\n`; `\r\n` counts as one) starts at column
 * `x`, a lone `\r` goes back to column `x`; text follows every rule of `put`.
 * SGR 0-9, 21-29, 30-37, 38;5;n, 38;2;r;g;b (and their colon forms), 39,
 * 40-49, 90-97, 100-107 and 4:0-4:5 are honoured, others ignored. A link
 * lasts until the next OSC 8, across SGR 0; a URI the buffer refuses leaves
 * the text unlinked. Any other escape sequence, and one left unfinished at
 * the end, is skipped whole.
 */
export declare function putAnsi(buffer: CellBuffer, x: number, y: number, text: string): AnsiPosition;

/** What the terminal can show. */
export type ColorDepth = 'truecolor' | '256' | '16' | 'none';

/** What the writer needs of the real terminal: `process.stdout` has it. */
export interface TerminalOutput {
  write(data: string): unknown;
  columns?: number;
  rows?: number;
  isTTY?: boolean;
  on?(event: 'resize', listener: () => void): unknown;
  off?(event: 'resize', listener: () => void): unknown;
}

/** Where `synchronized: 'auto'` reads the terminal's answer: `process.stdin` has it. */
export interface TerminalInput {
  isTTY?: boolean;
  isRaw?: boolean;
  on(event: 'data' | 'end' | 'close' | 'error', listener: (chunk: any) => void): unknown;
  off(event: 'data' | 'end' | 'close' | 'error', listener: (chunk: any) => void): unknown;
}

export interface TerminalWriterOptions {
  /** The real terminal. Default `process.stdout`. */
  output?: TerminalOutput;
  /** Draw on the alternate screen. Default `false`: inline, under the shell's scrollback. */
  fullscreen?: boolean;
  /**
   * Wrap each frame in synchronized output (mode 2026). `'auto'` asks the
   * terminal (queryTerminal) when `input` is a terminal in raw mode, and
   * wraps once it says yes. Default `false`.
   */
  synchronized?: boolean | 'auto';
  /** Where `'auto'` reads the answer. Default `process.stdin`. */
  input?: TerminalInput;
  /** Default `colorDepth(process.env, output)`. */
  colors?: ColorDepth;
  /**
   * Pass the app's requests to set the clipboard (OSC 52) to the terminal.
   * Default `false`: an app that prints untrusted text must not be able to
   * fill the user's clipboard with a command to paste.
   */
  clipboard?: boolean;
}


export interface TerminalWriterStats {
  /** Writes to `output`. */
  frames: number;
  /** UTF-8 bytes the app wrote. */
  bytesIn: number;
  /** UTF-8 bytes written to `output`. */
  bytesOut: number;
  /** Escape sequences dropped, never written. */
  dropped: number;
}

type Listener = (...args: any[]) => void;

/**
 * A `stream.Writable` that a string-frame framework takes as its stdout
 * (it has what Ink's `stdout` and log-update's stream are typed as, so it is
 * passed without a cast). Every write goes into a screen model; at each
 * frame boundary (the end of a synchronized update, or else the end of the
 * current turn of the event loop) `output` gets the cell diff of the model
 * in one write.
 */
export declare class TerminalWriter {
  readonly isTTY: true;
  /** `output.columns`. */
  readonly columns: number;
  /** `output.rows`. */
  readonly rows: number;
  /** Whether writes are still taken (false after `end()` or `destroy()`). */
  readonly writable: boolean;
  readonly stats: TerminalWriterStats;
  /** A frame boundary now; writes before it returns. */
  flush(): void;
  /** Draws every cell of the live region again; writes before it returns. */
  repaint(): void;
  /** As a Writable: text (or UTF-8 bytes) the app draws. */
  write(chunk: string | Uint8Array, callback?: (error?: Error | null) => void): boolean;
  write(chunk: string | Uint8Array, encoding?: string, callback?: (error?: Error | null) => void): boolean;
  /** The last frame, then the cursor shown at column 0 below the frame (and the alternate screen left). */
  end(callback?: () => void): this;
  end(chunk: string | Uint8Array, callback?: () => void): this;
  end(chunk: string | Uint8Array, encoding?: string, callback?: () => void): this;
  destroy(error?: Error): this;
  on(event: 'resize' | 'finish' | 'close' | 'drain', listener: () => void): this;
  on(event: 'error', listener: (error: Error) => void): this;
  on(event: string | symbol, listener: Listener): this;
  once(event: string | symbol, listener: Listener): this;
  off(event: string | symbol, listener: Listener): this;
  addListener(event: string | symbol, listener: Listener): this;
  prependListener(event: string | symbol, listener: Listener): this;
  prependOnceListener(event: string | symbol, listener: Listener): this;
  removeListener(event: string | symbol, listener: Listener): this;
  removeAllListeners(event?: string | symbol): this;
  setMaxListeners(n: number): this;
  getMaxListeners(): number;
  listeners(event: string | symbol): Function[];
  rawListeners(event: string | symbol): Function[];
  listenerCount(event: string | symbol, listener?: Function): number;
  eventNames(): Array<string | symbol>;
  emit(event: string | symbol, ...args: any[]): boolean;
}

/** An unknown option name is a `TypeError` (code `'InvalidArg'`) that names it. */
export declare function createTerminalWriter(options?: TerminalWriterOptions): TerminalWriter;
