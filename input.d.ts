// Type declarations for celldelta/input: decoding what the terminal sends.

/** The names of keys that are not text. */
export type KeyName =
  | 'enter' | 'tab' | 'backspace' | 'escape'
  | 'up' | 'down' | 'left' | 'right'
  | 'home' | 'end' | 'pageup' | 'pagedown' | 'insert' | 'delete'
  | 'f1' | 'f2' | 'f3' | 'f4' | 'f5' | 'f6' | 'f7' | 'f8' | 'f9' | 'f10' | 'f11' | 'f12';

/**
 * A key. `key` is the character typed (`'a'`, `'A'`, `'é'`, `' '`) or a
 * {@link KeyName}. A control byte is its letter with `ctrl` (byte 3 is `'c'`);
 * an ESC before a key sets `alt`; the modifier parameter of escape sequences
 * sets `shift`, `alt` and `ctrl`. `shift` is not guessed from the case of a
 * character. `sequence` is the input that made the event.
 */
export interface KeyEvent {
  type: 'key';
  key: KeyName | (string & {});
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  sequence: string;
}

/**
 * A mouse report (SGR, urxvt or X10 form). `x` and `y` are the cell, counted
 * from 0. `button` is `'none'` for motion without a button and for a release
 * whose button the terminal did not say; for `wheel` it is the direction.
 */
export interface MouseEvent {
  type: 'mouse';
  action: 'press' | 'release' | 'drag' | 'move' | 'wheel';
  button: 'left' | 'middle' | 'right' | 'none' | 'up' | 'down';
  x: number;
  y: number;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

/**
 * A bracketed paste: the text between the start and end marks, never read as
 * keys. A paste longer than `maxPasteBytes` arrives as several paste events
 * in a row.
 */
export interface PasteEvent {
  type: 'paste';
  text: string;
}

/** The terminal window gained (`CSI I`) or lost (`CSI O`) the focus. */
export interface FocusEvent {
  type: 'focus';
  focused: boolean;
}

/**
 * A well-formed sequence with no meaning here, or a sequence given up on
 * (broken off by a byte that cannot belong to it, or longer than 256 bytes).
 */
export interface UnknownEvent {
  type: 'unknown';
  sequence: string;
}

export type InputEvent = KeyEvent | MouseEvent | PasteEvent | FocusEvent | UnknownEvent;

export interface InputDecoderOptions {
  /** The most bytes of paste text one paste event carries; default 8 MiB. */
  maxPasteBytes?: number;
}

/**
 * Decodes chunks of terminal input into events. A sequence or character split
 * between chunks is kept until the rest arrives.
 */
export declare class InputDecoder {
  constructor(options?: InputDecoderOptions);
  /** The events complete so far; strings are taken as their UTF-8 bytes. */
  decode(chunk: Uint8Array | string): InputEvent[];
  /**
   * After a short quiet time: what a held escape prefix means on its own (a
   * lone ESC is the Escape key). An unfinished character or paste keeps waiting.
   */
  flush(): InputEvent[];
  /** At the end of the input: everything held, an unfinished paste included. */
  end(): InputEvent[];
  /** True when flush() would resolve something. */
  readonly pending: boolean;
}

export interface ReadInputOptions extends InputDecoderOptions {
  /** Milliseconds of quiet after which a held ESC is the Escape key; default 30. */
  escapeTimeout?: number;
}

/** What readInput needs of a stream: a Node.js Readable, such as `process.stdin`, has it. */
export interface InputStream {
  on(event: 'data' | 'end', listener: (chunk: any) => void): unknown;
  off(event: 'data' | 'end', listener: (chunk: any) => void): unknown;
  resume?(): unknown;
  pause?(): unknown;
}

/**
 * Reads `stream` (standard input when null or undefined) and calls `onEvent`
 * with each event. Returns a function that stops reading and pauses the
 * stream, so that it no longer keeps the process alive.
 */
export declare function readInput(
  stream: InputStream | null | undefined,
  onEvent: (event: InputEvent) => void,
  options?: ReadInputOptions,
): () => void;
