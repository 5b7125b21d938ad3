'use strict';
// The terminal's own features a screen can use: its title, a progress bar
// in the tab or taskbar, desktop notifications and the clipboard. Each is
// written only where it is understood or ignored without harm, from text
// that cannot end the sequence early, and is undone when the screen leaves.
const ST = '\x1b\\';

// Longer titles and notifications are a mistake, and some terminals drop
// or cut them without a word.
const MAX_TEXT_BYTES = 2048;
// Terminals bound what they take into the clipboard (xterm at about
// 100 kB of base64); more would be lost there, or fill the link.
const MAX_COPY_BYTES = 65536;

// C0, DEL and C1 would end or change an OSC string.
// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u001f\u007f-\u009f]/;

function checkText(where, text, maxBytes, printable) {
  if (typeof text !== 'string') throw new TypeError(`Screen: ${where} must be a string, got ${typeof text}`);
  if (printable && CONTROLS.test(text)) {
    throw new RangeError(`Screen: ${where} must be printable text, without control characters`);
  }
  if (!text.isWellFormed()) throw new RangeError(`Screen: ${where} has a lone surrogate`);
  const bytes = Buffer.byteLength(text);
  if (bytes > maxBytes) throw new RangeError(`Screen: ${where} is ${bytes} bytes of UTF-8, more than ${maxBytes}`);
  return text;
}

const PUSH_TITLE = '\x1b[22;0t';
const POP_TITLE = '\x1b[23;0t';
const titleSequence = (text) => `\x1b]2;${text}${ST}`;

const PROGRESS_STATES = Object.freeze({ none: 0, normal: 1, error: 2, indeterminate: 3, paused: 4 });
const CLEAR_PROGRESS = `\x1b]9;4;0${ST}`;

// OSC 9;4 is a progress bar only where these say so; elsewhere OSC 9 is a
// notification, and the numbers would pop up as one.
function takesProgress(env) {
  if (env.WT_SESSION || env.ConEmuANSI === 'ON') return true;
  return ['ghostty', 'WezTerm'].includes(env.TERM_PROGRAM);
}

function progressSequence(state, percent) {
  if (!Object.hasOwn(PROGRESS_STATES, state)) {
    throw new RangeError(`Screen: progress state must be 'normal', 'error', 'indeterminate', 'paused' or 'none', got ${String(state)}`);
  }
  const code = PROGRESS_STATES[state];
  if (code === 0 || code === 3) return `\x1b]9;4;${code}${ST}`;
  if (!Number.isInteger(percent) || percent < 0 || percent > 100) {
    throw new RangeError(`Screen: progress percent must be an integer from 0 to 100, got ${String(percent)}`);
  }
  return `\x1b]9;4;${code};${percent}${ST}`;
}

// OSC 99 for kitty, OSC 777 for the rxvt family and foot, OSC 9 elsewhere,
// except where OSC 9 means other things (ConEmu, Windows Terminal).
function notificationSequence(env, text) {
  if (env.KITTY_WINDOW_ID || env.TERM === 'xterm-kitty') return `\x1b]99;;${text}${ST}`;
  if (/^(rxvt|foot)/.test(env.TERM ?? '')) return `\x1b]777;notify;${text};${ST}`;
  if (env.WT_SESSION || env.ConEmuANSI === 'ON') return null;
  return `\x1b]9;${text}${ST}`;
}

// OSC 52 to the clipboard. Inside tmux the same again in its passthrough
// form, for a tmux that passes it on rather than taking it (every ESC
// inside doubled): with set-clipboard on tmux keeps the plain one in a
// buffer and forwards it itself.
function copySequence(env, text) {
  const plain = `\x1b]52;c;${Buffer.from(text).toString('base64')}${ST}`;
  if (!env.TMUX) return plain;
  return `${plain}\x1bPtmux;${plain.replaceAll('\x1b', '\x1b\x1b')}${ST}`;
}

const IN_BAND_RESIZE_ON = '\x1b[?2048h';
const IN_BAND_RESIZE_OFF = '\x1b[?2048l';
const COLOR_SCHEME_ON = '\x1b[?2031h\x1b[?996n';
const COLOR_SCHEME_OFF = '\x1b[?2031l';

// The reports, as the input decoder leaves them (unknown sequences):
// CSI 48 ; rows ; columns ; height px ; width px t, and CSI ? 997 ; 1|2 n.
const IN_BAND_SIZE = /^\x1b\[48;(\d+);(\d+)(?:;\d*;\d*)?t$/;
const COLOR_SCHEME = /^\x1b\[\?997;([12])n$/;

function inBandSize(sequence) {
  const match = IN_BAND_SIZE.exec(sequence);
  if (match === null) return null;
  const rows = Number(match[1]);
  const cols = Number(match[2]);
  return rows <= 0xffff && cols <= 0xffff ? { cols, rows } : null;
}

function colorScheme(sequence) {
  const match = COLOR_SCHEME.exec(sequence);
  return match === null ? null : match[1] === '1' ? 'dark' : 'light';
}

module.exports = {
  MAX_TEXT_BYTES,
  MAX_COPY_BYTES,
  checkText,
  PUSH_TITLE,
  POP_TITLE,
  titleSequence,
  CLEAR_PROGRESS,
  takesProgress,
  progressSequence,
  notificationSequence,
  copySequence,
  IN_BAND_RESIZE_ON,
  IN_BAND_RESIZE_OFF,
  COLOR_SCHEME_ON,
  COLOR_SCHEME_OFF,
  inBandSize,
  colorScheme,
};
