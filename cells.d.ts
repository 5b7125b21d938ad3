// Type declarations for celldelta/cells: text into cells for Renderer.

/**
 * A style word: foreground colour in bits 0–7 and background colour in bits
 * 8–15 (0–254 a 256-colour palette index, 255 the terminal's default), the
 * {@link Attr} bits in 16–23; bits 24–31 are never drawn, but changing them
 * redraws the cell. 0xFFFF is the default style: default colours, no
 * attributes.
 */
export type StyleWord = number;

/** What {@link style} takes: colours left out are 255 (the terminal's default). */
export interface StyleOptions {
  fg?: number;
  bg?: number;
  bold?: boolean;
  faint?: boolean;
  italic?: boolean;
  underline?: boolean;
  blink?: boolean;
  inverse?: boolean;
  hidden?: boolean;
  crossedOut?: boolean;
}

/** The attribute bits of a style word. */
export declare const Attr: Readonly<{
  bold: number;
  faint: number;
  italic: number;
  underline: number;
  blink: number;
  inverse: number;
  hidden: number;
  crossedOut: number;
}>;

/** The colour value 255: the terminal's default foreground or background. */
export declare const DEFAULT_COLOR: 255;

/** The code point word of the cell covered by the right part of a wider character: 0x110000. */
export declare const WIDE_CONTINUATION: 0x110000;

/**
 * Packs a style word. Throws a RangeError for a colour outside 0–255 and a
 * TypeError for an option it does not know.
 *
 * @example style({ fg: 196, bold: true }) // bold red on the default background
 */
export declare function style(options?: StyleOptions): StyleWord;

/**
 * Columns a code point takes, as the renderer counts it: 2 for East Asian Wide
 * and Fullwidth characters, 3 for U+17D8, 0 for zero-width characters (marks,
 * format characters, U+1160–U+11FF, variation selectors; the renderer draws
 * these as a space of one column), 1 for everything else, controls included.
 * Throws for anything but an integer from 0 to 0x10FFFF.
 */
export declare function charWidth(codePoint: number): 0 | 1 | 2 | 3;

/** The columns that {@link CellBuffer.put} takes for text, ignoring the grid's edges. */
export declare function textWidth(text: string): number;

/**
 * A grid of cells, `cells` ready for `Renderer.render`. Starts, and is
 * cleared to, spaces in the default style.
 */
export declare class CellBuffer {
  /** width and height: integers from 0 to 65535. */
  constructor(width: number, height: number);
  readonly width: number;
  readonly height: number;
  /** 2 × width × height words, row-major: code point word, then style word. A new array after resize. */
  readonly cells: Uint32Array;
  /**
   * Writes text into row y from column x, grapheme by grapheme (NFC, one
   * character each: zero-width code points dropped, control characters as
   * spaces), a wide character followed by its continuation cells. Clipped at
   * the grid's edges; a wide character that does not fit at the right edge
   * becomes a space, the visible part of one cut by the left edge spaces.
   * Writing over part of a wide character blanks the rest of it. Returns the
   * column after the text: x plus the columns it takes, but no further than
   * the right edge (or x, if x is past it).
   */
  put(x: number, y: number, text: string, style?: StyleWord): number;
  /** Fills a rectangle, clipped to the grid, with one character (a space if left out). */
  fill(x: number, y: number, width: number, height: number, char?: string, style?: StyleWord): void;
  /** Every cell a space in the given style (the default style if left out). */
  clear(style?: StyleWord): void;
  /** Keeps the part that still fits (never half of a wide character); new cells are spaces. */
  resize(width: number, height: number): void;
  /** The character in a cell: '' for a continuation cell, ' ' for a word that is no character; undefined outside the grid. */
  charAt(x: number, y: number): string | undefined;
  /** The style word of a cell; undefined outside the grid. */
  styleAt(x: number, y: number): StyleWord | undefined;
}
