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

/**
 * The options of a {@link Renderer}; a missing or `undefined` key keeps its
 * default.
 */
export interface RendererOptions {
  /**
   * `'basic'` (the default): 2 words per cell, `[codePoint, style]` as
   * {@link CellArray} and {@link StyleWord} describe. `'rgb'`: 4 words per
   * cell, `[codePoint, style, fg, bg]`, see {@link RgbStyleWord} and
   * {@link ColourWord}; a code point word with bit 31 set is a grapheme
   * cluster from {@link Renderer.grapheme}.
   */
  layout?: 'basic' | 'rgb';
  /**
   * What the terminal can show (default `'truecolor'`): `'256'` writes an
   * RGB colour as the nearest of the 6×6×6 cube and the 24 greys, `'16'`
   * every colour as the nearest of the 16 system colours (SGR 30–37, 90–97,
   * 40–47, 100–107), `'none'` no colour at all (attributes stay). The stored
   * cells never change, only what is written.
   */
  colors?: 'truecolor' | '256' | '16' | 'none';
  /**
   * Wraps every update that draws at least one cell in `"\x1b[?2026h"` …
   * `"\x1b[?2026l"` (synchronized output: the terminal paints the update
   * whole). A terminal without the mode ignores both. Default false.
   */
  synchronized?: boolean;
  /**
   * The fewest-bytes encoder (default false): the same cells drawn as
   * without it, each change of style as one SGR sequence (from a reset, or
   * switching single attributes off with SGR 22–29), the shortest cursor
   * moves (CR, CR LF and LF among them), blanks at the end of a row erased
   * with `"\x1b[K"`, and an unchanged frame as `''` (for which `render`
   * writes nothing). An update that draws starts from a reset, which may be
   * the empty first parameter of its first SGR sequence (`"\x1b[;1m"`).
   */
  compact?: boolean;
  /**
   * The grid spans whole terminal rows (default false). With `compact`, rows
   * that moved up or down are then scrolled on the terminal (a scroll region
   * within the renderer's own rows) instead of drawn again; say it only when
   * the grid is as wide as the terminal. Without `compact` it changes nothing.
   */
  fullWidth?: boolean;
  /**
   * Updates made for a Windows console (default false; the package entry
   * sets it where `process.platform` is `'win32'`). A Windows console wraps,
   * and in its bottom row scrolls, as soon as a character lands in the last
   * column: an update that may write the grid's bottom-right cell goes with
   * autowrap off (`"\x1b[?7l"` after its reset, `"\x1b[?7h"` at its end),
   * and a compact scroll deletes and inserts lines (`"\x1b[{n}M"`,
   * `"\x1b[{n}L"`) instead of setting a scroll region. Other updates are
   * the same bytes as without it.
   */
  windowsConsole?: boolean;
}

/**
 * The style word of the rgb layout, the second word of each cell.
 *
 * | bits  | meaning |
 * |-------|---------|
 * | 0–15  | hyperlink id from {@link Renderer.hyperlink}, 0 for none |
 * | 16–23 | the attributes of {@link StyleWord} (bit 19 underline) |
 * | 24–26 | underline style while bit 19 is set: 0 single (SGR 4), 1 double (4:2), 2 curly (4:3), 3 dotted (4:4), 4 dashed (4:5), 5–7 single |
 * | 27–31 | not drawn, but part of the cell's value |
 */
export type RgbStyleWord = number;

/**
 * A colour word of the rgb layout (the third word of a cell is the
 * foreground, the fourth the background): `0` the terminal's default,
 * `0x01000000 | n` palette index n (0–255), `0x02000000 | 0xRRGGBB` that RGB
 * colour. Any other word draws as the default colour, but still counts as a
 * change.
 */
export type ColourWord = number;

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
 * UTF-8 text. Every update begins with `"\x1b[0m"` (a `compact` one starts
 * from a reset too, and is `''` when nothing changed).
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
  /** When `'basic'` or `'rgb'`, it must be the renderer's (a CellBuffer says it). */
  readonly layout?: string;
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
   *   storage cannot be allocated; a `TypeError` for options that are not
   *   an object (`"ObjectExpected"`), an option of the wrong type
   *   (`"StringExpected"`, `"BooleanExpected"`), an unknown `layout` or
   *   `colors` name, or an option name it does not know (`"InvalidArg"`,
   *   `Renderer has no option "layuot"`).
   */
  constructor(width: number, height: number, options?: RendererOptions);

  /**
   * Empties the hyperlink and grapheme cluster tables, so that every id and
   * cluster word may be given out again for other texts, and forgets what is
   * on screen: the next frame is drawn whole. Ids and words handed out
   * before must not be used afterwards.
   */
  clearTexts(): void;

  /**
   * The code point word (bit 31 set) under which rgb-layout cells draw
   * `text`, a grapheme cluster of several code points; the same text gives
   * the same word. The cell draws the whole text in the columns a terminal
   * gives it: 2 for emoji ZWJ sequences, flags, keycaps and emoji
   * presentation sequences, otherwise those of its first code point. The
   * cell drawn after it always gets a cursor move of its own.
   *
   * @throws {CelldeltaError} a `RangeError` with code `"InvalidArg"` for
   *   text of fewer than 2 code points, more than 128 bytes of UTF-8, or
   *   holding a control character, and when 65,535 clusters are in use
   *   (see {@link Renderer.clearTexts}); `"StringExpected"` for a non-string.
   */
  grapheme(text: string): number;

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
   * The id (1–65535) under which rgb-layout cells link to `uri`; the same URI
   * gives the same id. Cells draw it as OSC 8 hyperlinks, closed before each
   * update ends.
   *
   * @throws {CelldeltaError} a `RangeError` with code `"InvalidArg"` for an
   *   empty URI, one longer than 2,048 bytes or holding anything but
   *   printable ASCII 0x21–0x7E (percent-encode the rest), and when 65,535
   *   URIs are in use (see {@link Renderer.clearTexts}); `"StringExpected"`
   *   for a non-string.
   */
  hyperlink(uri: string): number;

  /** The cell layout the renderer was made with. */
  readonly layout: 'basic' | 'rgb';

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
   *   `Uint32Array`, or holds fewer than 2 × width × height elements (4 ×
   *   in the rgb layout; then
   *   nothing is drawn or remembered); `"GenericFailure"` when there is no
   *   memory for the update (nothing is drawn, and the next frame is drawn
   *   whole).
   * @throws {RangeError} when `cells` is {@link SizedCells} of another size
   *   than the renderer's.
   * @throws {TypeError} (`"InvalidArg"`) when `cells` is a buffer whose
   *   `layout` is the other one, or, for an rgb renderer, an array of exactly
   *   a basic frame's length; an rgb array given to a basic renderer cannot
   *   be told from a longer one.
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
 * How much of the mouse a {@link TerminalGuard} has the terminal report, in
 * SGR coordinates: `'click'` presses, releases and the wheel (mode 1000),
 * `'drag'` also motion with a button held (1002), `'motion'` (or `true`)
 * every motion (1003); `false` none.
 */
export type MouseReporting = boolean | 'click' | 'drag' | 'motion';

/** What a {@link TerminalGuard} made with an options object switches on. */
export interface TerminalGuardOptions {
  /** Mouse reporting; default `false`. */
  mouse?: MouseReporting;
  /**
   * Draw on the alternate screen (mode 1049); default `true`. `false` keeps
   * the main screen, for inline interfaces. The cursor is hidden either way.
   */
  altScreen?: boolean;
  /** Pastes arrive bracketed (mode 2004); default `true`. */
  bracketedPaste?: boolean;
  /** The terminal reports focus in and out (mode 1004); default `false`. */
  focusEvents?: boolean;
  /**
   * Keyboard enhancement flags (an integer from 0 to 255) pushed with
   * `CSI > flags u` after entering the alternate screen and popped with
   * `CSI < u` before leaving it; default 0, which sends neither.
   */
  kittyKeyboard?: number;
}

/**
 * Brackets interactive use of the terminal: constructing one enables raw
 * input mode, switches to the alternate screen (unless told not to) and
 * hides the cursor, and turns on what was asked for; `leave()`, or
 * collection of a guard that was not left, undoes exactly that, once. A
 * guard still active when the process ends through `process.exit()` or an
 * uncaught exception is restored at exit too.
 */
export declare class TerminalGuard {
  /**
   * @param mouse also report the mouse (every motion) and bracket pastes;
   *   missing, null or undefined mean false. The bytes are the same as with
   *   `{ mouse: mouse ?? false, bracketedPaste: mouse ?? false }`.
   * @throws {CelldeltaError} `"BooleanExpected"` for any other non-boolean
   *   that is no options object (before the terminal is touched);
   *   `"GenericFailure"` when the terminal cannot be set up.
   */
  constructor(mouse?: boolean | null);
  /**
   * @param options the modes to enter; missing ones take the defaults shown
   *   on {@link TerminalGuardOptions} (so `{}` turns bracketed paste on).
   * @throws {TypeError} an unknown option or a value of the wrong type;
   *   {@link RangeError} `kittyKeyboard` outside 0 to 255; both before the
   *   terminal is touched. {@link CelldeltaError} `"GenericFailure"` when the
   *   terminal cannot be set up.
   */
  constructor(options: TerminalGuardOptions);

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
