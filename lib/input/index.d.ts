// Type declarations for celldelta/input: decoding what the terminal sends,
// and asking it what it supports.

/** The names of keys that are not text. */
export type KeyName =
  | 'enter' | 'tab' | 'backspace' | 'escape'
  | 'up' | 'down' | 'left' | 'right'
  | 'home' | 'end' | 'pageup' | 'pagedown' | 'insert' | 'delete'
  | 'f1' | 'f2' | 'f3' | 'f4' | 'f5' | 'f6' | 'f7' | 'f8' | 'f9' | 'f10' | 'f11' | 'f12'
  | ProtocolKeyName;

/** Keys that only the kitty keyboard protocol (and "modify other keys") report. */
export type ProtocolKeyName =
  | 'capslock' | 'scrolllock' | 'numlock' | 'printscreen' | 'pause' | 'menu'
  | 'f13' | 'f14' | 'f15' | 'f16' | 'f17' | 'f18' | 'f19' | 'f20' | 'f21' | 'f22' | 'f23' | 'f24'
  | 'f25' | 'f26' | 'f27' | 'f28' | 'f29' | 'f30' | 'f31' | 'f32' | 'f33' | 'f34' | 'f35'
  | 'kp0' | 'kp1' | 'kp2' | 'kp3' | 'kp4' | 'kp5' | 'kp6' | 'kp7' | 'kp8' | 'kp9'
  | 'kpdecimal' | 'kpdivide' | 'kpmultiply' | 'kpsubtract' | 'kpadd' | 'kpenter' | 'kpequal' | 'kpseparator'
  | 'kpleft' | 'kpright' | 'kpup' | 'kpdown' | 'kppageup' | 'kppagedown' | 'kphome' | 'kpend'
  | 'kpinsert' | 'kpdelete' | 'kpbegin'
  | 'mediaplay' | 'mediapause' | 'mediaplaypause' | 'mediareverse' | 'mediastop' | 'mediafastforward'
  | 'mediarewind' | 'mediatracknext' | 'mediatrackprevious' | 'mediarecord'
  | 'lowervolume' | 'raisevolume' | 'mutevolume'
  | 'leftshift' | 'leftcontrol' | 'leftalt' | 'leftsuper' | 'lefthyper' | 'leftmeta'
  | 'rightshift' | 'rightcontrol' | 'rightalt' | 'rightsuper' | 'righthyper' | 'rightmeta'
  | 'isolevel3shift' | 'isolevel5shift';

/**
 * A key. `key` is the character typed (`'a'`, `'A'`, `'é'`, `' '`) or a
 * {@link KeyName}. A control byte is its letter with `ctrl` (byte 3 is `'c'`);
 * an ESC before a key sets `alt`; the modifier parameter of escape sequences
 * sets the modifiers. `shift` is not guessed from the case of a character.
 * `sequence` is the input that made the event. In the kitty keyboard
 * protocol's `CSI … u` form `key` is the key's own (unshifted) character,
 * `'a'` with `shift`, and `text` what it typed when the terminal says so.
 */
export interface KeyEvent {
  type: 'key';
  key: KeyName | (string & {});
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  sequence: string;
  /** The protocol's super (8); false in the legacy forms. */
  super: boolean;
  /** The protocol's hyper (16). */
  hyper: boolean;
  /** Meta: the protocol's 32, or 8 in xterm's legacy forms and "modify other keys". */
  meta: boolean;
  /** Caps Lock was on (the protocol's 64). */
  capsLock: boolean;
  /** Num Lock was on (the protocol's 128). */
  numLock: boolean;
  /** `'press'` unless the protocol reports the event type (key release needs its flag 2). */
  action: 'press' | 'repeat' | 'release';
  /** The text the key typed, when the protocol reports it (flag 16); control characters left out. */
  text?: string;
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
 * A well-formed sequence with no meaning here (a string such as an OSC 52
 * clipboard reply included: never read as keys), or a sequence given up on
 * (broken off by a byte that cannot belong to it, or longer than 256 bytes).
 * Its bytes are as received, one character per byte: do not write them to
 * the terminal.
 */
export interface UnknownEvent {
  type: 'unknown';
  sequence: string;
}

/** DECRPM, the answer to DECRQM (`CSI ? mode $ p`): 0 unknown, 1 set, 2 reset, 3 permanently set, 4 permanently reset. */
export interface ModeEvent {
  type: 'mode';
  mode: number;
  value: number;
  /** `CSI ? … $ y` (a DEC private mode) rather than `CSI … $ y`. */
  private: boolean;
}

/**
 * A cursor position report (`CSI row ; column R`), counted from 1 as the
 * terminal reports it. `CSI 1 ; m R` with m from 2 to 16 is F3 with
 * modifiers unless `expectCursorReport()` was called first.
 */
export interface CursorEvent {
  type: 'cursor';
  row: number;
  column: number;
}

/** The kitty keyboard protocol's flags in use (`CSI ? flags u`, the answer to `CSI ? u`). */
export interface KeyboardFlagsEvent {
  type: 'keyboardFlags';
  flags: number;
}

/** Primary device attributes (`CSI ? … c`, the answer to `CSI c`). */
export interface DeviceAttributesEvent {
  type: 'deviceAttributes';
  params: number[];
}

/** XTVERSION's answer (`DCS > | text ST`); a text with control characters is `unknown`. */
export interface VersionEvent {
  type: 'version';
  text: string;
}

/** The answer to OSC 10, 11 or 12 with `?`: the colour, each channel scaled to 0–255. */
export interface ColorEvent {
  type: 'color';
  slot: 'foreground' | 'background' | 'cursor';
  rgb: [number, number, number];
}

/**
 * readInput's last event: the stream ended, closed or failed (`error`, such
 * as `read EIO` when the terminal was closed). Reading has stopped.
 */
export interface EndEvent {
  type: 'end';
  error?: Error;
}

/** The answers to queries the terminal sends on its input. */
export type ReplyEvent = ModeEvent | CursorEvent | KeyboardFlagsEvent | DeviceAttributesEvent | VersionEvent | ColorEvent;

/** What InputDecoder gives. */
export type InputEvent = KeyEvent | MouseEvent | PasteEvent | FocusEvent | UnknownEvent | ReplyEvent;

/** What readInput calls onEvent with: the decoder's events, and at last `end`. */
export type ReadInputEvent = InputEvent | EndEvent;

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
   * lone ESC is the Escape key). An unfinished character, a sequence or
   * string that has begun, and a paste keep waiting.
   */
  flush(): InputEvent[];
  /** At the end of the input: everything held, an unfinished paste included. */
  end(): InputEvent[];
  /** True when flush() would resolve something. */
  readonly pending: boolean;
  /**
   * The program has asked for the cursor position (`CSI 6 n`): the next
   * `CSI 1 ; m R` is the report, not F3 with modifiers. Once per call.
   */
  expectCursorReport(): void;
}

export interface ReadInputOptions extends InputDecoderOptions {
  /** Milliseconds of quiet after which a held ESC is the Escape key, 0 to 2^31 − 1; default 30. */
  escapeTimeout?: number;
}

/** What readInput needs of a stream: a Node.js Readable, such as `process.stdin`, has it. */
export interface InputStream {
  on(event: 'data' | 'end' | 'close' | 'error', listener: (chunk: any) => void): unknown;
  off(event: 'data' | 'end' | 'close' | 'error', listener: (chunk: any) => void): unknown;
  resume?(): unknown;
  pause?(): unknown;
}

/** What queryTerminal learns. */
export interface TerminalFeatures {
  /** DECRPM for mode 2026 answered 1, 2 or 3 (or CELLDELTA_SYNCHRONIZED_OUTPUT=1; =0 makes it false). */
  synchronizedOutput: boolean;
  /** DECRPM for mode 2004 answered 1, 2 or 3. */
  bracketedPaste: boolean;
  /** DECRPM for mode 1004 answered 1, 2 or 3. */
  focusEvents: boolean;
  /** Mode 2048: the terminal reports its size in band (`CSI 48 ; rows ; cols ; … t`). */
  inBandResize: boolean;
  /** Mode 2031: the terminal reports changes of its colour scheme (`CSI ? 997 ; 1|2 n`). */
  colorSchemeUpdates: boolean;
  /** Mode 2027: the terminal draws a grapheme cluster as one character. */
  graphemeClusters: boolean;
  /** The kitty keyboard flags in use, or null when the protocol is not there. */
  kittyKeyboard: number | null;
  /** XTVERSION's text, or null. */
  version: string | null;
  foreground: [number, number, number] | null;
  background: [number, number, number] | null;
}

/** queryTerminal's answer: the features, and the input that came meanwhile. */
export interface QueryResult extends TerminalFeatures {
  /**
   * Events decoded while waiting that answered nothing (keys typed, a
   * paste, late replies): the program's, to handle as if read.
   */
  events: InputEvent[];
}

export interface QueryOptions {
  /** Where the replies come; default `process.stdin`. */
  input?: InputStream;
  /** Where the questions go; default `process.stdout`. */
  output?: { write(data: string): unknown };
  /** Milliseconds to wait for the answers of a terminal that answers nothing, 0 to 2^31 − 1; default 200. */
  timeout?: number;
}

/**
 * Asks the terminal, in one write, for modes 2026, 2004 and 1004, the kitty
 * keyboard flags, its version, its colours, and primary device attributes
 * last; settles at that answer or at the timeout. Call it with the terminal
 * in raw mode (a TerminalGuard) and before readInput reads the same stream.
 * Standard input or output that is not a terminal gets no questions.
 */
export declare function queryTerminal(options?: QueryOptions): Promise<QueryResult>;

/** What readInput returns: call it to stop reading. */
export interface InputReader {
  (): void;
  /** As InputDecoder's: the next `CSI 1 ; m R` is a cursor report. */
  expectCursorReport(): void;
  /**
   * queryTerminal through this reader: the replies answer it, everything
   * else reaches onEvent as usual.
   */
  queryTerminal(options?: Omit<QueryOptions, 'input'>): Promise<TerminalFeatures>;
}

/**
 * Reads `stream` (standard input when null or undefined) and calls `onEvent`
 * with each event, and last with an `end` event when the stream ends, closes
 * or fails. Returns a function that stops reading and pauses the stream, so
 * that it no longer keeps the process alive.
 */
export declare function readInput(
  stream: InputStream | null | undefined,
  onEvent: (event: ReadInputEvent) => void,
  options?: ReadInputOptions,
): InputReader;
