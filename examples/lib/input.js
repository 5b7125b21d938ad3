'use strict';
// Turns the bytes of a raw-mode terminal into events: keys, mouse reports
// (the SGR form, and the older 1015 and X10 forms), and bracketed pastes.
// A paste is one event, so a "q" inside pasted text does not quit.
//
// A lone ESC byte is the Escape key only if nothing follows it soon: the
// terminal may have split an escape sequence between two reads.
const { StringDecoder } = require('node:string_decoder');

const ESC = '\x1b';
const PASTE_START = '\x1b[200~';
const PASTE_END = '\x1b[201~';
const LONE_ESCAPE_MS = 30;

const CONTROL_NAMES = { '\x03': 'ctrl-c', '\x04': 'ctrl-d', '\r': 'enter', '\n': 'enter', '\t': 'tab', '\x7f': 'backspace' };
const CSI_NAMES = { A: 'up', B: 'down', C: 'right', D: 'left', H: 'home', F: 'end' };
const BUTTONS = ['left', 'middle', 'right'];

function keyName(ch) {
  if (CONTROL_NAMES[ch]) return CONTROL_NAMES[ch];
  const code = ch.codePointAt(0);
  if (code < 0x20) return `ctrl-${String.fromCharCode(code + 0x60)}`;
  return ch;
}

// The mouse report of button code b at 1-based column x, row y.
function mouseEvent(b, x, y, released) {
  const motion = (b & 32) !== 0;
  const wheel = (b & 64) !== 0;
  const button = wheel ? ((b & 1) ? 'wheel-down' : 'wheel-up') : BUTTONS[b & 3] ?? 'none';
  const action = released ? 'release' : wheel ? 'wheel' : motion ? 'move' : 'press';
  return { type: 'mouse', action, button, x, y };
}

function csiEvent(sequence) {
  let m = /^\x1b\[<(\d+);(\d+);(\d+)([Mm])$/.exec(sequence);
  if (m) return mouseEvent(Number(m[1]), Number(m[2]), Number(m[3]), m[4] === 'm');
  m = /^\x1b\[(\d+);(\d+);(\d+)M$/.exec(sequence);
  if (m) return mouseEvent(Number(m[1]) - 32, Number(m[2]), Number(m[3]), (Number(m[1]) & 3) === 3);
  const name = CSI_NAMES[sequence.at(-1)];
  return { type: 'key', name: name ?? `sequence ${JSON.stringify(sequence.slice(1))}` };
}

class InputDecoder {
  constructor(onEvent) {
    this.onEvent = onEvent;
    this.decoder = new StringDecoder('utf8');
    this.pending = '';
    this.paste = null;
    this.escapeTimer = null;
  }

  feed(chunk) {
    clearTimeout(this.escapeTimer);
    this.pending += typeof chunk === 'string' ? chunk : this.decoder.write(chunk);
    this.drain();
    if (this.pending === ESC && this.paste === null) {
      this.escapeTimer = setTimeout(() => {
        this.pending = '';
        this.onEvent({ type: 'key', name: 'escape' });
      }, LONE_ESCAPE_MS);
      this.escapeTimer.unref?.();
    }
  }

  drain() {
    while (this.pending.length > 0) {
      const used = this.paste !== null ? this.takePaste() : this.takeOne();
      if (used === 0) return;
      this.pending = this.pending.slice(used);
    }
  }

  // Pasted text up to the end mark; keeps a possible half of the mark.
  takePaste() {
    const end = this.pending.indexOf(PASTE_END);
    if (end < 0) {
      const keep = Math.min(this.pending.length, PASTE_END.length - 1);
      const take = this.pending.length - keep;
      this.paste += this.pending.slice(0, take);
      return take;
    }
    this.paste += this.pending.slice(0, end);
    this.onEvent({ type: 'paste', text: this.paste });
    this.paste = null;
    return end + PASTE_END.length;
  }

  // One key or sequence from the front of pending; 0 when it is incomplete.
  takeOne() {
    const text = this.pending;
    if (text[0] !== ESC) {
      const ch = String.fromCodePoint(text.codePointAt(0));
      this.onEvent({ type: 'key', name: keyName(ch) });
      return ch.length;
    }
    if (text.length < 2) return 0;
    if (text[1] === '[') return this.takeCsi(text);
    if (text[1] === 'O') {
      if (text.length < 3) return 0;
      this.onEvent({ type: 'key', name: CSI_NAMES[text[2]] ?? `sequence "O${text[2]}"` });
      return 3;
    }
    if (text[1] === ESC) {
      this.onEvent({ type: 'key', name: 'escape' });
      return 1;
    }
    this.onEvent({ type: 'key', name: `alt-${keyName(text[1])}` });
    return 2;
  }

  takeCsi(text) {
    if (text.startsWith('\x1b[M')) {
      if (text.length < 6) return 0;
      const [b, x, y] = [3, 4, 5].map((i) => text.charCodeAt(i) - 32);
      this.onEvent(mouseEvent(b, x, y, (b & 3) === 3));
      return 6;
    }
    let end = 2;
    while (end < text.length && !(text.charCodeAt(end) >= 0x40 && text.charCodeAt(end) <= 0x7e)) end++;
    if (end >= text.length) return 0;
    const sequence = text.slice(0, end + 1);
    if (sequence === PASTE_START) this.paste = '';
    else this.onEvent(csiEvent(sequence));
    return sequence.length;
  }
}

module.exports = { InputDecoder };
