// Type declarations for celldelta/ansi: string frames into cell diffs.
import type { Writable } from 'node:stream';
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

export interface TerminalWriterOptions {
  /** The real terminal. Default `process.stdout`. */
  output?: NodeJS.WritableStream & { columns?: number; rows?: number };
  /** Draw on the alternate screen. Default `false`: inline, under the shell's scrollback. */
  fullscreen?: boolean;
  /** Wrap each frame in synchronized output (mode 2026). `'auto'` stays off until the terminal can be asked. Default `false`. */
  synchronized?: boolean | 'auto';
  /** Default `colorDepth(process.env, output)`. */
  colors?: ColorDepth;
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

/**
 * A stream that a string-frame framework takes as its stdout. Every write
 * goes into a screen model; at each frame boundary (the end of a
 * synchronized update, or else the end of the current turn of the event
 * loop) `output` gets the cell diff of the model in one write.
 */
export declare class TerminalWriter extends Writable {
  readonly isTTY: true;
  /** `output.columns`. */
  readonly columns: number;
  /** `output.rows`. */
  readonly rows: number;
  readonly stats: TerminalWriterStats;
  /** A frame boundary now; writes before it returns. */
  flush(): void;
  /** Draws every cell of the live region again; writes before it returns. */
  repaint(): void;
  on(event: 'resize', listener: () => void): this;
  on(event: string | symbol, listener: (...args: any[]) => void): this;
}

export declare function createTerminalWriter(options?: TerminalWriterOptions): TerminalWriter;
