// Type declarations for celldelta/cells: text into cells for Renderer.

/**
 * A style word: foreground colour in bits 0–7 and background colour in bits
 * 8–15 (0–254 a 256-colour palette index, 255 the terminal's default), the
 * {@link Attr} bits in 16–23; bits 24–31 are never drawn, but changing them
 * redraws the cell. 0xFFFF is the default style: default colours, no
 * attributes.
 */
export type StyleWord = number;

/**
 * A colour in a style object: `'#rgb'` or `'#rrggbb'` (either case), one of
 * the 16 {@link ColorName}s, a palette index from 0 to 255, or `'default'`
 * (the terminal's default colour).
 */
export type Color = string | number;

/** The 16 system colours (palette 0–15); `gray` and `grey` are `brightBlack`. */
export type ColorName =
  | 'black' | 'red' | 'green' | 'yellow' | 'blue' | 'magenta' | 'cyan' | 'white'
  | 'brightBlack' | 'brightRed' | 'brightGreen' | 'brightYellow' | 'brightBlue' | 'brightMagenta' | 'brightCyan'
  | 'brightWhite' | 'gray' | 'grey';

/**
 * A colour word of the rgb layout: 0 the terminal's default colour,
 * `0x01000000 | n` palette entry n (0–255), `0x02000000 | 0xRRGGBB` that RGB
 * colour. Every other word draws as the default colour.
 */
export type ColorWord = number;

/** What a terminal can show, as `Renderer`'s `colors` option takes it. */
export type ColorDepth = 'truecolor' | '256' | '16' | 'none';

/** The cell layouts: 2 words per cell, or 4 with colour words, underline styles, links and clusters. */
export type Layout = 'basic' | 'rgb';

export type UnderlineStyle = 'single' | 'double' | 'curly' | 'dotted' | 'dashed';

/**
 * What {@link style} takes for the basic layout. Colours left out are the
 * terminal's default. A number is the basic colour byte (0–254 a palette
 * index, 255 the default); names are palette 0–15 and hex colours the
 * nearest entry of the 256-colour palette.
 */
export interface StyleOptions {
  fg?: Color | ColorName;
  bg?: Color | ColorName;
  bold?: boolean;
  faint?: boolean;
  italic?: boolean;
  underline?: boolean;
  blink?: boolean;
  inverse?: boolean;
  hidden?: boolean;
  crossedOut?: boolean;
}

/**
 * A style object of the rgb layout. Colours as in {@link StyleOptions}, but
 * a number is always a palette index (255 is palette entry 255; use
 * `'default'` for the default). `underline` is `true` (single) or a style;
 * `link` a URI (the buffer needs a renderer for it).
 */
export interface RgbStyleOptions {
  fg?: Color | ColorName;
  bg?: Color | ColorName;
  bold?: boolean;
  faint?: boolean;
  italic?: boolean;
  underline?: boolean | UnderlineStyle;
  blink?: boolean;
  inverse?: boolean;
  hidden?: boolean;
  crossedOut?: boolean;
  link?: string;
}

/** A style object resolved to the words a cell holds, as {@link CellBuffer.style} returns it. */
export interface ResolvedStyle {
  readonly style: StyleWord;
  readonly fg: ColorWord;
  readonly bg: ColorWord;
}

/** What a buffer draws with: the renderer's hyperlink and cluster tables (a `Renderer` of the same layout). */
export interface TextTables {
  readonly layout?: Layout;
  hyperlink(uri: string): number;
  grapheme(text: string): number;
  clearTexts(): void;
}

export interface CellBufferOptions {
  /** `'basic'` (the default) or `'rgb'`. */
  layout?: Layout;
  /**
   * The renderer that draws the buffer, whose tables link ids and cluster
   * words come from. Without it an rgb buffer has no links and draws each
   * cluster as its first character.
   */
  renderer?: TextTables;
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

/**
 * The columns that {@link CellBuffer.put} takes for text, ignoring the grid's
 * edges; with `{ layout: 'rgb' }` counting each grapheme cluster as the rgb
 * layout draws it (`textWidth('👩‍💻🇯🇵x', { layout: 'rgb' })` is 5).
 */
export declare function textWidth(text: string, options?: { layout?: Layout }): number;

/** The colour word of an RGB colour; each channel an integer from 0 to 255. */
export declare function rgbColor(r: number, g: number, b: number): ColorWord;

/** The colour word of palette entry n (0–255). */
export declare function paletteColor(n: number): ColorWord;

/** The colour word of a colour as style objects take it; a TypeError naming the value otherwise. */
export declare function parseColor(value: Color | ColorName): ColorWord;

/**
 * The colour depth to ask a Renderer for: `FORCE_COLOR` wins when set (`0`
 * none, `1`, `true` or empty 16, `2` 256, `3` truecolor); then a non-empty
 * `NO_COLOR`, a given stream that is not a TTY or `TERM=dumb` give `'none'`;
 * then `COLORTERM` `truecolor` or `24bit`, a non-empty `WT_SESSION` (Windows
 * Terminal) or `ConEmuANSI=ON` (ConEmu) give `'truecolor'`; then on
 * `platform` `'win32'` (default `process.platform`) `'16'`; then a `TERM`
 * containing `256color` `'256'`; otherwise `'16'`.
 */
export declare function colorDepth(
  env?: Record<string, string | undefined>,
  stream?: { isTTY?: boolean },
  platform?: string,
): ColorDepth;

/**
 * A grid of cells, `cells` ready for `Renderer.render`. Starts, and is
 * cleared to, spaces in the default style.
 */
export declare class CellBuffer {
  /**
   * width and height: integers from 0 to 65535. In the rgb layout, cells are
   * [code point, style, fg, bg], cleared to a space with style 0 and the
   * default colours (0).
   */
  constructor(width: number, height: number, options?: CellBufferOptions);
  readonly width: number;
  readonly height: number;
  readonly layout: Layout;
  /**
   * Row-major words: 2 × width × height (code point word, style word) in the
   * basic layout, 4 × width × height (code point, style, fg, bg) in the rgb
   * layout. A new array after resize.
   */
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
  /**
   * The rgb layout: a style word with colour words, or a style object (its
   * words looked up by the object's identity after the first use, so change
   * a style by making a new object; fg and bg are then ignored). A grapheme
   * of several code points is one cluster from the renderer.
   */
  put(x: number, y: number, text: string, style?: StyleWord | RgbStyleOptions | ResolvedStyle, fg?: ColorWord, bg?: ColorWord): number;
  /** Fills a rectangle, clipped to the grid, with one character (a space if left out). */
  fill(x: number, y: number, width: number, height: number, char?: string, style?: StyleWord): void;
  fill(x: number, y: number, width: number, height: number, char?: string, style?: StyleWord | RgbStyleOptions | ResolvedStyle,
    fg?: ColorWord, bg?: ColorWord): void;
  /** Every cell a space in the given style (the default style if left out). */
  clear(style?: StyleWord): void;
  clear(style?: StyleWord | RgbStyleOptions | ResolvedStyle, fg?: ColorWord, bg?: ColorWord): void;
  /**
   * A style object as the words of this buffer's layout, frozen; it can be
   * given to put, fill and clear as it is. In the basic layout fg and bg are
   * the style word's colours as colour words.
   */
  style(options: RgbStyleOptions | StyleOptions): ResolvedStyle;
  /**
   * The id (1–65535) under which cells of the rgb layout refer to uri, from
   * the buffer's renderer (a RangeError for a URI it refuses; a TypeError
   * without a renderer or in the basic layout). Style objects with `link`
   * call this themselves.
   */
  hyperlink(uri: string): number;
  /**
   * Empties the renderer's hyperlink and cluster tables (its `clearTexts`)
   * and gives the links and clusters this buffer's cells show new numbers,
   * so the frame looks as before. For when `hyperlink` reports a full table.
   * A TypeError without a renderer or in the basic layout.
   */
  clearTexts(): void;
  /** Keeps the part that still fits (never half of a wide character); new cells are spaces. */
  resize(width: number, height: number): void;
  /**
   * The character in a cell: '' for a continuation cell, the whole text of a
   * cluster, ' ' for a word that is no character; undefined outside the grid.
   */
  charAt(x: number, y: number): string | undefined;
  /** The style word of a cell; undefined outside the grid. */
  styleAt(x: number, y: number): StyleWord | undefined;
  /** The foreground colour word of a cell (in the basic layout, its colour byte as a colour word). */
  fgAt(x: number, y: number): ColorWord | undefined;
  /** The background colour word of a cell (in the basic layout, its colour byte as a colour word). */
  bgAt(x: number, y: number): ColorWord | undefined;
  /** The URI a cell links to; undefined for none, for an id this buffer did not hand out, and outside the grid. */
  linkAt(x: number, y: number): string | undefined;
  /**
   * Marks row `y` as going on in row `y + 1` (one line of text the program
   * wrapped), so that {@link text} joins them; `put` never wraps, so only the
   * program sets it. `clear()` forgets every mark, `resize()` those of a new
   * width. A row outside the grid is ignored.
   */
  setWrapped(y: number, wrapped?: boolean): void;
  isWrapped(y: number): boolean;
  /**
   * The text of a region (the whole buffer when left out; cut to the grid)
   * as a user would paste it: a wide character once (also when the region
   * holds only one of its cells), a cluster whole, trailing spaces of each
   * row dropped, blank rows kept as empty lines, a wrapped row that reaches
   * the right edge joined to the next without a newline (and its spaces kept).
   * @throws {TypeError} an unknown region key or a non-integer; `RangeError` a negative width or height.
   */
  text(region?: TextRegion): string;
}

/** A rectangle of cells; `width` and `height` default to the rest of the grid. */
export interface TextRegion {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
}
