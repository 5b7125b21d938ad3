// Type declarations for the celldelta native module.

/**
 * A style word: the second element of every cell.
 *
 * | bits  | meaning |
 * |-------|---------|
 * | 0–7   | foreground colour: 0–254 index into the 256-colour palette, 255 the terminal's default |
 * | 8–15  | background colour: 0–254 palette index, 255 the terminal's default |
 * | 16    | bold (SGR 1) |
 * | 17    | faint (SGR 2) |
 * | 18    | italic (SGR 3) |
 * | 19    | underline (SGR 4) |
 * | 20    | blink (SGR 5) |
 * | 21    | inverse (SGR 7) |
 * | 22    | hidden (SGR 8) |
 * | 23    | crossed-out (SGR 9) |
 * | 24–31 | not drawn, but part of the cell's value: changing only these redraws the cell |
 *
 * @example A bold red character on the default background:
 * ```ts
 * const BOLD = 1 << 16;
 * const style: StyleWord = 196 | (255 << 8) | BOLD;
 * ```
 */
export type StyleWord = number;

/**
 * A frame: a `Uint32Array` (only the view's own elements count) of at least
 * 2 × width × height elements, row-major. Cell `i = y * width + x` holds
 *
 * - at element `2 * i` the code point word: the Unicode scalar value to draw;
 *   0, surrogates and values above 0x110000 are drawn as a space, and so are
 *   control characters, zero-width characters and a character wider than the
 *   columns left in its row (the word is still what the renderer remembers);
 *   0x110000 marks the cell covered by the right half of a double-width
 *   character standing in the cell to its left (nothing is drawn for it);
 * - at element `2 * i + 1` the {@link StyleWord}.
 *
 * Elements past 2 × width × height are ignored.
 */
export type CellArray = Uint32Array;

/**
 * The errors the module throws are plain `Error` objects with a `code`: the
 * name of the failing status, such as `"InvalidArg"`, `"NumberExpected"`,
 * `"StringExpected"` or `"GenericFailure"`. When the failure came from a value
 * that JavaScript threw (a throwing `toJSON` of a value handed to `writeRaw`),
 * an `Error` thrown is passed through as the very same object; any other
 * value becomes an `Error` with code `"GenericFailure"`, its string form as
 * message and, when it is an object with a `cause`, that cause. A JavaScript
 * exception already pending (a throwing getter) always wins.
 */
export interface CelldeltaError extends Error {
  code: string;
  cause?: unknown;
}

/** A terminal size: columns and rows. */
export interface TerminalSize {
  cols: number;
  rows: number;
}

/**
 * The size of the controlling terminal, asked of the kernel, or of `tput`
 * when the kernel cannot answer.
 *
 * @throws {CelldeltaError} code `"GenericFailure"` when neither can tell.
 */
export declare function terminalSize(): TerminalSize;

/**
 * Draws frames into the terminal with the fewest bytes: each frame is
 * compared with the one drawn last, and only the cells that changed are
 * sent, as cursor positioning, SGR attribute and 256-colour changes and
 * UTF-8 text. Every update begins with `"\x1b[0m"`.
 *
 * Arguments are never coerced: numbers must be numbers (read as unsigned
 * 32-bit and refused above 65535), text must be a string.
 */
/**
 * What `render` and `renderDiff` also take in place of a cell array: an
 * object holding one, with the grid size it was made for (a `CellBuffer` of
 * `celldelta/cells` is one). The size must be the renderer's.
 */
export interface SizedCells {
  readonly cells: CellArray;
  readonly width: number;
  readonly height: number;
}

declare global {
  interface SymbolConstructor {
    readonly dispose: unique symbol;
  }
}

export declare class Renderer {
  /**
   * A renderer for a grid of `width` × `height` cells (each 0–65535) that
   * believes nothing is on screen yet, so its first frame is drawn whole.
   *
   * @throws {CelldeltaError} `"NumberExpected"` for a value that is not a
   *   number, `"GenericFailure"` for a value above 65535 or when the frame
   *   storage cannot be allocated.
   */
  constructor(width: number, height: number);

  /**
   * Gives the frame storage back now, rather than when the object is
   * collected. Every later use throws `"GenericFailure"` ("This Renderer was
   * disposed…"); disposing again does nothing. Also `[Symbol.dispose]`, so
   * `using renderer = new Renderer(w, h)` frees it at the end of the block.
   */
  dispose(): void;
  [Symbol.dispose](): void;

  /** The grid height in rows. */
  readonly height: number;

  /**
   * How many frames `render` could not write whole (standard output on a
   * full disk, or a pipe whose reader went away). Each such frame is
   * forgotten, so the next one is drawn in full; `render` does not throw
   * for it.
   */
  readonly lostFrames: number;

  /**
   * Writes the update from the frame drawn last to `cells` to standard
   * output and remembers `cells` as drawn. An update that cannot all be
   * written is counted in {@link Renderer.lostFrames} and forgotten.
   *
   * @throws {CelldeltaError} `"InvalidArg"` when `cells` is not a
   *   `Uint32Array`, or holds fewer than 2 × width × height elements (then
   *   nothing is drawn or remembered); `"GenericFailure"` when there is no
   *   memory for the update (nothing is drawn, and the next frame is drawn
   *   whole).
   * @throws {RangeError} when `cells` is {@link SizedCells} of another size
   *   than the renderer's.
   */
  render(cells: CellArray | SizedCells): void;

  /**
   * As {@link Renderer.render}, but returns the update instead of writing
   * it. The frame is remembered as drawn all the same, so the string must
   * reach the terminal for the two to stay in step.
   */
  renderDiff(cells: CellArray | SizedCells): string;

  /**
   * Changes the grid size and forgets what is on screen, so the next frame
   * is drawn whole (also when the size does not change). The row offset
   * stays.
   *
   * @throws {CelldeltaError} as the constructor; after a failure the
   *   renderer is as it was.
   */
  resize(width: number, height: number): void;

  /**
   * Draws grid row 0 on terminal row `offset` (0 at the top) from the next
   * frame on. What is believed to be on screen stays, so only changed cells
   * are drawn at the new place; call {@link Renderer.resize} to redraw all.
   */
  setRowOffset(offset: number): void;

  /** The grid width in columns. */
  readonly width: number;

  /**
   * Writes `text` as UTF-8 to standard output, unchanged and at once. The
   * renderer does not learn what it does to the screen.
   *
   * @throws {CelldeltaError} `"StringExpected"` when `text` is not a string.
   */
  writeRaw(text: string): void;
}

/**
 * Brackets interactive full-screen use of the terminal: constructing one
 * enables raw input mode, switches to the alternate screen and hides the
 * cursor (and with `mouse` true turns on mouse reporting and bracketed
 * paste); `leave()`, or collection of a guard that was not left, undoes it
 * once. A guard still active when the process ends through `process.exit()`
 * or an uncaught exception is restored at exit too.
 */
export declare class TerminalGuard {
  /**
   * @param mouse also report the mouse and bracket pastes; missing, null or
   *   undefined mean false.
   * @throws {CelldeltaError} `"BooleanExpected"` for any other non-boolean
   *   (before the terminal is touched); `"GenericFailure"` when the terminal
   *   cannot be set up.
   */
  constructor(mouse?: boolean | null);

  /** The terminal size, as {@link terminalSize}. */
  getSize(): TerminalSize;

  /**
   * Restores the terminal; later calls do nothing.
   *
   * @throws {CelldeltaError} `"GenericFailure"` when the terminal attributes
   *   or the final sequences cannot be restored.
   */
  leave(): void;
}
