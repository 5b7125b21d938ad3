'use strict';
// InputDecoder: turns what a terminal in raw mode sends (UTF-8 text, control
// bytes, escape sequences for keys, mouse reports, bracketed pastes, focus
// changes) into plain event objects.
//
// It works on bytes: chunks may split a sequence or a character
// anywhere, and the unfinished part is kept for the next chunk. It never
// throws on what it is given and never drops what follows bad input:
// invalid UTF-8 becomes U+FFFD; a sequence broken off by a byte that cannot
// belong to it is `unknown`, and decoding goes on at that byte.
//
// Memory is bounded: an escape sequence is given up on as `unknown` after
// MAX_SEQUENCE bytes without its final byte (decoding goes on with the next
// byte), so at most that much is kept between chunks; a paste is delivered
// in pieces of at most `maxPasteBytes` bytes.
const { PASTE_START, key, unknown, csiEvent, ss3Event, x10Mouse, linuxFunctionKey } = require('./sequences.js');
const { PasteText, MIN_PASTE_LIMIT } = require('./paste.js');

const ESC = 0x1b;
const MAX_SEQUENCE = 256;
const DEFAULT_MAX_PASTE_BYTES = 8 * 1024 * 1024;
const PASTE_END = Buffer.from('\x1b[201~', 'latin1');

// Waiting for more bytes: the sequence or character is not complete yet.
const INCOMPLETE = Symbol('incomplete');

const CHARS = Array.from({ length: 128 }, (_, b) => String.fromCharCode(b));

// The key of each control byte: a name, or the letter typed with ctrl.
const CONTROL_KEYS = CHARS.map((ch, b) => {
  if (b === 0x0d || b === 0x0a) return ['enter', false];
  if (b === 0x09) return ['tab', false];
  if (b === 0x7f) return ['backspace', false];
  if (b === 0x08) return ['backspace', true]; // ctrl+backspace and ctrl+h both send it
  if (b === ESC) return ['escape', false];
  if (b === 0x00) return [' ', true];
  if (b < 0x20) return [String.fromCharCode(b + (b <= 0x1a ? 0x60 : 0x40)), true];
  return null;
});

const isFinalByte = (b) => b >= 0x40 && b <= 0x7e;
const isParamByte = (b) => b >= 0x30 && b <= 0x3f;
const isIntermediateByte = (b) => b >= 0x20 && b <= 0x2f;

function toBytes(chunk) {
  if (typeof chunk === 'string') return Buffer.from(chunk, 'utf8');
  if (Buffer.isBuffer(chunk)) return chunk;
  if (chunk instanceof Uint8Array) return Buffer.from(chunk.buffer, chunk.byteOffset, chunk.byteLength);
  throw new TypeError(`InputDecoder: expected a Buffer, Uint8Array or string, got ${chunk === null ? 'null' : typeof chunk}`);
}

class InputDecoder {
  #held = null; // bytes kept from the last chunk: an unfinished sequence or character, or a paste's possible end
  #paste = null; // PasteText while inside a bracketed paste
  #maxPasteBytes;
  #bytes = null; // the chunk being decoded, with #held in front
  #next = 0; // where the event just parsed ends
  #final = false; // no more bytes will come: an unfinished prefix stands for itself

  constructor({ maxPasteBytes = DEFAULT_MAX_PASTE_BYTES } = {}) {
    // A piece must have room for the longest UTF-8 character.
    if (!Number.isSafeInteger(maxPasteBytes) || maxPasteBytes < MIN_PASTE_LIMIT) {
      throw new RangeError(`InputDecoder: maxPasteBytes must be an integer >= ${MIN_PASTE_LIMIT}, got ${maxPasteBytes}`);
    }
    this.#maxPasteBytes = maxPasteBytes;
  }

  // True when the decoder holds an escape prefix that flush() would resolve.
  get pending() {
    return this.#paste === null && this.#held !== null && this.#held[0] === ESC;
  }

  decode(chunk) {
    let bytes = toBytes(chunk);
    if (this.#held !== null) {
      bytes = Buffer.concat([this.#held, bytes]);
      this.#held = null;
    }
    const events = [];
    this.#run(bytes, events);
    return events;
  }

  // After a quiet time: a held escape prefix means what it means on its own
  // (a lone ESC is the Escape key). An unfinished UTF-8 character and an
  // open paste keep waiting.
  flush() {
    if (!this.pending) return [];
    return this.#resolveHeld([]);
  }

  // The input has ended: everything held comes out, an unfinished paste as
  // a paste event, and the decoder starts afresh.
  end() {
    const events = [];
    if (this.#paste !== null) {
      if (this.#held !== null) this.#paste.add(this.#held, 0, this.#held.length, events);
      this.#held = null;
      events.push(this.#paste.take(true));
      this.#paste = null;
    }
    if (this.#held !== null) this.#resolveHeld(events);
    return events;
  }

  #resolveHeld(events) {
    const held = this.#held;
    this.#held = null;
    this.#final = true;
    try {
      this.#run(held, events);
    } finally {
      this.#final = false;
    }
    return events;
  }

  #run(bytes, events) {
    this.#bytes = bytes;
    const n = bytes.length;
    let i = 0;
    while (i < n) {
      if (this.#paste !== null) {
        i = this.#pasteUntilEnd(bytes, i, events);
        continue;
      }
      const b = bytes[i];
      if (b >= 0x20 && b < 0x7f) {
        const ch = CHARS[b];
        events.push(key(ch, false, false, false, ch));
        i++;
        continue;
      }
      const event = this.#parse(i, true);
      if (event === INCOMPLETE) {
        this.#held = Buffer.from(bytes.subarray(i));
        break;
      }
      if (event === PASTE_START) this.#paste = new PasteText(this.#maxPasteBytes);
      else events.push(event);
      i = this.#next;
    }
    this.#bytes = null;
  }

  // Paste text from i up to the end mark; returns where decoding goes on.
  // Without the mark in sight, a tail that may be its first bytes is held.
  #pasteUntilEnd(bytes, i, events) {
    const n = bytes.length;
    const end = bytes.indexOf(PASTE_END, i);
    if (end >= 0) {
      this.#paste.add(bytes, i, end, events);
      events.push(this.#paste.take(true));
      this.#paste = null;
      return end + PASTE_END.length;
    }
    let keep = Math.min(PASTE_END.length - 1, n - i);
    while (keep > 0 && bytes.compare(PASTE_END, 0, keep, n - keep, n) !== 0) keep--;
    this.#paste.add(bytes, i, n - keep, events);
    if (keep > 0) this.#held = Buffer.from(bytes.subarray(n - keep));
    return n;
  }

  // One event from bytes[i] on; sets #next past it. altAllowed: an ESC may
  // prefix the key after it (not twice: ESC ESC ESC is alt+escape, escape).
  #parse(i, altAllowed) {
    const b = this.#bytes[i];
    if (b === ESC) return this.#parseEscape(i, altAllowed);
    this.#next = i + 1;
    if (b < 0x80) {
      const control = CONTROL_KEYS[b];
      if (control) return key(control[0], control[1], false, false, CHARS[b]);
      return key(CHARS[b], false, false, false, CHARS[b]);
    }
    return this.#parseUtf8(i);
  }

  #parseEscape(i, altAllowed) {
    const bytes = this.#bytes;
    if (i + 1 >= bytes.length) {
      if (!this.#final) return INCOMPLETE;
      this.#next = i + 1;
      return key('escape', false, false, false, '\x1b');
    }
    const c = bytes[i + 1];
    if (c === 0x5b) return this.#parseCsi(i);
    if (c === 0x4f) return this.#parseSs3(i);
    if (c === ESC && !altAllowed) {
      this.#next = i + 1;
      return key('escape', false, false, false, '\x1b');
    }
    const inner = this.#parse(i + 1, false);
    if (inner === INCOMPLETE) return INCOMPLETE;
    if (inner !== PASTE_START && inner.type === 'key') {
      inner.alt = true;
      inner.sequence = `\x1b${inner.sequence}`;
      return inner;
    }
    // A mouse report, focus change or unknown sequence: the ESC stood alone.
    this.#next = i + 1;
    return key('escape', false, false, false, '\x1b');
  }

  // `ESC [` and what follows: X10 mouse, the Linux console's `ESC [ [ X`,
  // or parameter bytes, intermediate bytes and a final byte.
  #parseCsi(i) {
    const bytes = this.#bytes;
    const n = bytes.length;
    const start = i + 2;
    if (start >= n) return this.#unfinished(i, n, () => this.#altKey(i, '['));
    if (bytes[start] === 0x4d) {
      if (start + 3 >= n) return this.#unfinished(i, n);
      this.#next = i + 6;
      return x10Mouse(bytes, i);
    }
    if (bytes[start] === 0x5b) {
      if (start + 1 >= n) return this.#unfinished(i, n);
      if (!isFinalByte(bytes[start + 1])) return this.#brokenOff(i, start + 1);
      this.#next = i + 4;
      return linuxFunctionKey(bytes, i);
    }
    let digitsOnly = true;
    let intermediates = false;
    for (let k = start; k < n; k++) {
      if (k - i >= MAX_SEQUENCE) return this.#brokenOff(i, k);
      const b = bytes[k];
      // rxvt's shifted editing keys end in "$", which is an intermediate byte.
      if (isFinalByte(b) || (b === 0x24 && digitsOnly && k > start)) {
        this.#next = k + 1;
        return csiEvent(bytes, i, k + 1);
      }
      if (isParamByte(b) && !intermediates) digitsOnly &&= b <= 0x39;
      else if (isIntermediateByte(b)) intermediates = true;
      else return k === start ? this.#altKey(i, '[') : this.#brokenOff(i, k);
    }
    return this.#unfinished(i, n);
  }

  // `ESC O`, optional parameters, a final byte.
  #parseSs3(i) {
    const bytes = this.#bytes;
    const n = bytes.length;
    const start = i + 2;
    if (start >= n) return this.#unfinished(i, n, () => this.#altKey(i, 'O'));
    for (let k = start; k < n; k++) {
      if (k - i >= MAX_SEQUENCE) return this.#brokenOff(i, k);
      const b = bytes[k];
      if (isFinalByte(b)) {
        this.#next = k + 1;
        return ss3Event(bytes, i, k + 1);
      }
      if (!isParamByte(b)) return k === start ? this.#altKey(i, 'O') : this.#brokenOff(i, k);
    }
    return this.#unfinished(i, n);
  }

  // ESC and one character: the character with alt.
  #altKey(i, ch) {
    this.#next = i + 2;
    return key(ch, false, true, false, `\x1b${ch}`);
  }

  // A sequence that cannot go on at byte `at`: unknown, decoding goes on there.
  #brokenOff(i, at) {
    this.#next = at;
    return unknown(this.#bytes.latin1Slice(i, at));
  }

  // The bytes from i to the end, which do not finish a sequence: wait for
  // more, or at the end stand for themselves.
  #unfinished(i, n, onItsOwn = () => this.#brokenOff(i, n)) {
    return this.#final ? onItsOwn() : INCOMPLETE;
  }

  // One UTF-8 character from a byte >= 0x80; an invalid one, up to the first
  // byte that cannot continue it, is U+FFFD.
  #parseUtf8(i) {
    const bytes = this.#bytes;
    const n = bytes.length;
    const b = bytes[i];
    let length = 0;
    let low = 0x80;
    let high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) length = 2;
    else if (b >= 0xe0 && b <= 0xef) {
      length = 3;
      if (b === 0xe0) low = 0xa0;
      else if (b === 0xed) high = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
      length = 4;
      if (b === 0xf0) low = 0x90;
      else if (b === 0xf4) high = 0x8f;
    }
    let k = i + 1;
    for (; k < i + length; k++) {
      if (k >= n) {
        if (!this.#final) return INCOMPLETE;
        break;
      }
      const c = bytes[k];
      if (c < low || c > high) break;
      low = 0x80;
      high = 0xbf;
    }
    this.#next = k;
    const ch = k === i + length ? bytes.utf8Slice(i, k) : '\ufffd';
    return key(ch, false, false, false, ch);
  }
}

module.exports = { InputDecoder };
