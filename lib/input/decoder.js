'use strict';
// InputDecoder: turns what a terminal in raw mode sends (UTF-8 text, control
// bytes, escape sequences for keys, mouse reports, bracketed pastes, focus
// changes, replies to queries) into plain event objects.
//
// It works on bytes: chunks may split a sequence or a character
// anywhere, and the unfinished part is kept for the next chunk. It never
// throws on what it is given and never drops what follows bad input:
// invalid UTF-8 becomes U+FFFD; a sequence broken off by a byte that cannot
// belong to it is `unknown`, and decoding goes on at that byte.
//
// Strings (OSC, DCS, APC, PM, SOS) are one event each, whatever is in them:
// a reply the terminal sends may carry anything (a clipboard, a title), and
// none of it may become keys. As in terminals, OSC ends at BEL or ST, the
// others at ST only.
//
// The escape timeout (flush) resolves only what a key may send alone: ESC,
// and ESC with the introducer of a sequence. A sequence that has got further
// waits for its end, since no key sends part of one; and a reply whose first
// bytes the timeout did make a key is still read as a reply when the rest of
// it comes in the next chunk.
//
// Memory is bounded: an escape sequence or a string is given up on as
// `unknown` after MAX_SEQUENCE bytes without its end, and the rest of it is
// dropped up to its end, so at most that much is kept between chunks; a
// paste is delivered in pieces of at most `maxPasteBytes` bytes.
const { PASTE_START, unknown, csiEvent, ss3Event, x10Mouse, linuxFunctionKey } = require('./sequences.js');
const { key } = require('./keys.js');
const { stringEvent } = require('./replies.js');
const { PasteText, MIN_PASTE_LIMIT } = require('./paste.js');
const { refuseUnknownOptions } = require('../common/unknown-options.js');

const ESC = 0x1b;
const BEL = 0x07;
const CAN = 0x18;
const SUB = 0x1a;
const ST_FINAL = 0x5c; // ST is ESC \
const MAX_SEQUENCE = 256;
const DEFAULT_MAX_PASTE_BYTES = 8 * 1024 * 1024;
const PASTE_END = Buffer.from('\x1b[201~', 'latin1');

// Waiting for more bytes: the sequence or character is not complete yet.
const INCOMPLETE = Symbol('incomplete');
// What held bytes wait for: an escape prefix may mean something on its own
// after a quiet time; a started character or string cannot.
const FOR_PREFIX = 0;
const FOR_REST = 1;

// OSC `]`, DCS `P`, APC `_`, PM `^`, SOS `X` after ESC start a string.
const OSC = 0x5d;
const STRING_INTRODUCERS = new Set([OSC, 0x50, 0x5f, 0x5e, 0x58]);
const CSI = 0x5b;
const SS3 = 0x4f;

// What the escape timeout may have cut a reply after: ESC, or ESC and the
// introducer of a CSI sequence or a string.
const mayStartReply = (held) => held.length === 1 || (held.length === 2 && (held[1] === CSI || STRING_INTRODUCERS.has(held[1])));

// For queryTerminal, which hands what it holds on to the program's reader.
const HELD_STATE = Symbol('held state');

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
  #waitingFor = FOR_PREFIX; // what the held bytes wait for
  #givenUp = 0; // the sequence just parsed was too long: the rest of it is dropped (its introducer)
  #dropping = 0; // inside an over-long sequence or string, up to its end: its introducer
  #lateTail = null; // the prefix flush() just made keys, which the next chunk may finish as a reply
  #reportsExpected = 0; // cursor position reports the program said it waits for

  constructor(options = {}) {
    if (options === null || typeof options !== 'object') throw new TypeError('InputDecoder: options must be an object');
    refuseUnknownOptions('InputDecoder', options, ['maxPasteBytes']);
    const { maxPasteBytes = DEFAULT_MAX_PASTE_BYTES } = options;
    // A piece must have room for the longest UTF-8 character.
    if (!Number.isSafeInteger(maxPasteBytes) || maxPasteBytes < MIN_PASTE_LIMIT) {
      throw new RangeError(`InputDecoder: maxPasteBytes must be an integer >= ${MIN_PASTE_LIMIT}, got ${maxPasteBytes}`);
    }
    this.#maxPasteBytes = maxPasteBytes;
  }

  // True when the decoder holds an escape prefix that flush() would resolve.
  get pending() {
    return this.#paste === null && this.#held !== null && this.#waitingFor === FOR_PREFIX;
  }

  // The program has asked for the cursor position: the next `CSI 1;m R` is
  // that report, not F3 with modifiers. Once per report asked for.
  expectCursorReport() {
    this.#reportsExpected++;
  }

  [HELD_STATE]() {
    return { bytes: this.#held, inPaste: this.#paste !== null, dropping: this.#dropping };
  }

  decode(chunk) {
    let bytes = toBytes(chunk);
    const late = this.#lateTail;
    this.#lateTail = null;
    if (this.#held !== null) {
      bytes = Buffer.concat([this.#held, bytes]);
      this.#held = null;
    }
    const events = [];
    if (late !== null && bytes.length > 0) bytes = bytes.subarray(this.#lateReply(late, bytes, events));
    this.#run(bytes, events);
    return events;
  }

  // After a quiet time: a held escape prefix means what it means on its own
  // (a lone ESC is the Escape key). An unfinished UTF-8 character, a
  // sequence or string that has begun and an open paste keep waiting.
  flush() {
    if (!this.pending) return [];
    const held = this.#held;
    const events = this.#resolveHeld([]);
    if (mayStartReply(held)) this.#lateTail = held;
    return events;
  }

  // A chunk after flush() made `late` keys. Keys typed come a byte a read;
  // two bytes or more that carry `late` on as a CSI sequence or string
  // (whole and not a key, or still unfinished) are the rest of what the
  // terminal sent, not more keys. Returns how many bytes of the chunk it took.
  #lateReply(late, bytes, events) {
    const joined = Buffer.concat([late, bytes]);
    if (bytes.length < 2 || !mayStartReply(joined.subarray(0, 2))) return 0;
    this.#bytes = joined;
    this.#waitingFor = FOR_PREFIX;
    const event = this.#parse(0, true);
    this.#bytes = null;
    if (event === INCOMPLETE && this.#waitingFor === FOR_REST) {
      this.#held = joined;
      return bytes.length;
    }
    if (event === PASTE_START) {
      this.#paste = new PasteText(this.#maxPasteBytes);
      return this.#next - late.length;
    }
    if (event === INCOMPLETE || event.type === 'key') {
      this.#givenUp = 0;
      this.#waitingFor = FOR_PREFIX;
      return 0;
    }
    events.push(event);
    if (this.#reportsExpected > 0 && event.type === 'cursor') this.#reportsExpected--;
    this.#dropping = this.#givenUp;
    this.#givenUp = 0;
    return this.#next - late.length;
  }

  // The input has ended: everything held comes out, an unfinished paste as
  // a paste event, and the decoder starts afresh.
  end() {
    const events = [];
    if (this.#paste !== null) {
      if (this.#held !== null) this.#paste.add(this.#held, 0, this.#held.length, events);
      this.#held = null;
      this.#paste.finish(events);
      this.#paste = null;
    }
    if (this.#held !== null) this.#resolveHeld(events);
    this.#dropping = 0;
    this.#lateTail = null;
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
      if (this.#dropping !== 0) {
        i = this.#dropping === CSI || this.#dropping === SS3 ? this.#dropSequenceTail(bytes, i) : this.#dropUntilEnd(bytes, i);
        continue;
      }
      const b = bytes[i];
      if (b >= 0x20 && b < 0x7f) {
        const ch = CHARS[b];
        events.push(key(ch, false, false, false, ch));
        i++;
        continue;
      }
      this.#waitingFor = FOR_PREFIX;
      const event = this.#parse(i, true);
      if (event === INCOMPLETE) {
        this.#held = Buffer.from(bytes.subarray(i));
        break;
      }
      if (event === PASTE_START) this.#paste = new PasteText(this.#maxPasteBytes);
      else {
        events.push(event);
        if (this.#reportsExpected > 0 && event.type === 'cursor') this.#reportsExpected--;
      }
      if (this.#givenUp !== 0) {
        this.#dropping = this.#givenUp;
        this.#givenUp = 0;
      }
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
      this.#paste.finish(events);
      this.#paste = null;
      return end + PASTE_END.length;
    }
    let keep = Math.min(PASTE_END.length - 1, n - i);
    while (keep > 0 && bytes.compare(PASTE_END, 0, keep, n - keep, n) !== 0) keep--;
    this.#paste.add(bytes, i, n - keep, events);
    if (keep > 0) this.#held = Buffer.from(bytes.subarray(n - keep));
    return n;
  }

  // The rest of an over-long string: dropped up to ST (or BEL for OSC), or
  // CAN or SUB (which cancel it), or an ESC (which starts what follows, as
  // terminals take it). Returns where decoding goes on.
  #dropUntilEnd(bytes, i) {
    const n = bytes.length;
    const belEnds = this.#dropping === OSC;
    for (let k = i; k < n; k++) {
      const b = bytes[k];
      if ((b === BEL && belEnds) || b === CAN || b === SUB) {
        this.#dropping = 0;
        return k + 1;
      }
      if (b !== ESC) continue;
      if (k + 1 < n || this.#final) {
        this.#dropping = 0;
        return k + 1 < n && bytes[k + 1] === ST_FINAL ? k + 2 : k;
      }
      // Whether this ESC is the start of ST shows with the next byte; after a
      // quiet time it is the Escape key.
      this.#held = Buffer.from([ESC]);
      this.#waitingFor = FOR_PREFIX;
      return n;
    }
    return n;
  }

  // The rest of an over-long CSI or SS3: its parameter and intermediate
  // bytes and its final byte are dropped; any other byte ends it and is read.
  #dropSequenceTail(bytes, i) {
    const n = bytes.length;
    for (let k = i; k < n; k++) {
      const b = bytes[k];
      if (isParamByte(b) || isIntermediateByte(b)) continue;
      this.#dropping = 0;
      return isFinalByte(b) ? k + 1 : k;
    }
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
    if (STRING_INTRODUCERS.has(c)) return this.#parseString(i);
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
    this.#givenUp = 0;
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
      if (start + 3 >= n) return this.#unfinishedSequence(i, n);
      this.#next = i + 6;
      return x10Mouse(bytes, i);
    }
    if (bytes[start] === 0x5b) {
      if (start + 1 >= n) return this.#unfinishedSequence(i, n);
      if (!isFinalByte(bytes[start + 1])) return this.#brokenOff(i, start + 1);
      this.#next = i + 4;
      return linuxFunctionKey(bytes, i);
    }
    let digitsOnly = true;
    let intermediates = false;
    for (let k = start; k < n; k++) {
      if (k - i >= MAX_SEQUENCE) return this.#givenUpAt(i, k, CSI);
      const b = bytes[k];
      // rxvt's shifted editing keys end in "$", which is an intermediate byte.
      if (isFinalByte(b) || (b === 0x24 && digitsOnly && k > start)) {
        this.#next = k + 1;
        return csiEvent(bytes, i, k + 1, this.#reportsExpected > 0);
      }
      if (isParamByte(b) && !intermediates) digitsOnly &&= b <= 0x39;
      else if (isIntermediateByte(b)) intermediates = true;
      else return k === start ? this.#altKey(i, '[') : this.#brokenOff(i, k);
    }
    return this.#unfinishedSequence(i, n);
  }

  // `ESC O`, optional parameters, a final byte.
  #parseSs3(i) {
    const bytes = this.#bytes;
    const n = bytes.length;
    const start = i + 2;
    if (start >= n) return this.#unfinished(i, n, () => this.#altKey(i, 'O'));
    for (let k = start; k < n; k++) {
      if (k - i >= MAX_SEQUENCE) return this.#givenUpAt(i, k, SS3);
      const b = bytes[k];
      if (isFinalByte(b)) {
        this.#next = k + 1;
        return ss3Event(bytes, i, k + 1);
      }
      if (!isParamByte(b)) return k === start ? this.#altKey(i, 'O') : this.#brokenOff(i, k);
    }
    return this.#unfinishedSequence(i, n);
  }

  // `ESC ]` and a string up to BEL or ST; `ESC P`, `ESC _`, `ESC ^` or
  // `ESC X` and one up to ST (a BEL in them is theirs). Alone (nothing after
  // them within the escape timeout, or an ESC next) they are Alt and the
  // character.
  #parseString(i) {
    const bytes = this.#bytes;
    const n = bytes.length;
    const start = i + 2;
    const introducer = CHARS[bytes[i + 1]];
    const belEnds = bytes[i + 1] === OSC;
    if (start >= n) return this.#unfinished(i, n, () => this.#altKey(i, introducer));
    for (let k = start; k < n; k++) {
      const b = bytes[k];
      if (b === BEL && belEnds) {
        this.#next = k + 1;
        return stringEvent(bytes, i, k, k + 1);
      }
      if (b === ESC) {
        if (k + 1 >= n && !this.#final) {
          if (k > start) this.#waitingFor = FOR_REST;
          return INCOMPLETE;
        }
        if (k + 1 < n && bytes[k + 1] === ST_FINAL) {
          this.#next = k + 2;
          return stringEvent(bytes, i, k, k + 2);
        }
        // Broken off by an ESC, which starts what follows.
        return k === start ? this.#altKey(i, introducer) : this.#brokenOff(i, k);
      }
      if (b === CAN || b === SUB) return this.#brokenOff(i, k + 1);
      if (k - i >= MAX_SEQUENCE) return this.#givenUpAt(i, k, bytes[i + 1]);
    }
    if (this.#final) return this.#brokenOff(i, n);
    this.#waitingFor = FOR_REST;
    return INCOMPLETE;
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

  // Too long without its end at byte `at`: unknown, and the rest of it,
  // whose introducer was `introducer`, is dropped.
  #givenUpAt(i, at, introducer) {
    this.#givenUp = introducer;
    return this.#brokenOff(i, at);
  }

  // The bytes from i to the end, which do not finish a sequence: wait for
  // more, or at the end stand for themselves.
  #unfinished(i, n, onItsOwn = () => this.#brokenOff(i, n)) {
    return this.#final ? onItsOwn() : INCOMPLETE;
  }

  // The same for a sequence that has got past its introducer, which no key
  // sends in part: the quiet time does not end it.
  #unfinishedSequence(i, n) {
    if (!this.#final) this.#waitingFor = FOR_REST;
    return this.#unfinished(i, n);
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
        if (!this.#final) {
          // The quiet time ends a lone ESC, not a character that has begun.
          this.#waitingFor = FOR_REST;
          return INCOMPLETE;
        }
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

module.exports = { InputDecoder, HELD_STATE, MAX_SEQUENCE };
