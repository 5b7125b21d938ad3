'use strict';
// The terminal's answers to queries: DECRPM mode reports, cursor position
// reports, the kitty keyboard flags, primary device attributes, and the
// strings XTVERSION (DCS) and the colour replies (OSC 10, 11, 12).
// A string that is none of these is `unknown`, never keys.

const unknown = (sequence) => ({ type: 'unknown', sequence });

// `CSI ? Ps ; Pm $ y` (private) or `CSI Ps ; Pm $ y`.
function modeReport(params, isPrivate) {
  if (params === null || params.length !== 2) return null;
  const [mode, value] = params.map((p) => Math.max(p, 0));
  return { type: 'mode', mode, value, private: isPrivate };
}

// `CSI row ; column R`, 1-based as the terminal sends it.
function cursorReport(params) {
  const [row, column] = params.map((p) => Math.max(p, 1));
  return { type: 'cursor', row, column };
}

// `CSI ? flags u`.
function keyboardFlags(params) {
  return params.length === 1 ? { type: 'keyboardFlags', flags: Math.max(params[0], 0) } : null;
}

// `CSI ? Ps ; ... c`.
function deviceAttributes(params) {
  return { type: 'deviceAttributes', params: params.map((p) => Math.max(p, 0)) };
}

const SLOTS = { 10: 'foreground', 11: 'background', 12: 'cursor' };
const COLOR = /^rgb:([0-9a-f]{1,4})\/([0-9a-f]{1,4})\/([0-9a-f]{1,4})$|^rgba:([0-9a-f]{1,4})\/([0-9a-f]{1,4})\/([0-9a-f]{1,4})\/[0-9a-f]{1,4}$/i;

// One channel of n hex digits, scaled to 0-255.
const channel = (digits) => Math.round((parseInt(digits, 16) * 255) / (16 ** digits.length - 1));

// `OSC 10|11|12 ; rgb:r/g/b`: the channels of 1 to 4 hex digits each.
function colorReply(content) {
  const semicolon = content.indexOf(';');
  const slot = SLOTS[content.slice(0, semicolon)];
  if (semicolon < 0 || slot === undefined) return null;
  const match = COLOR.exec(content.slice(semicolon + 1));
  if (match === null) return null;
  const digits = match[1] === undefined ? match.slice(4, 7) : match.slice(1, 4);
  return { type: 'color', slot, rgb: digits.map(channel) };
}

// The text of `DCS > | text ST`. A version with control characters in it
// is not taken: programs show it, and it must not steer their terminal.
function versionReply(bytes, from, to) {
  const text = bytes.utf8Slice(from, to);
  // eslint-disable-next-line no-control-regex
  return /[\x00-\x1f\x7f-\x9f]/.test(text) ? null : { type: 'version', text };
}

// A string from `start` (the ESC) to `end` (after its terminator), its
// content from start + 2 to contentEnd.
function stringEvent(bytes, start, contentEnd, end) {
  const introducer = bytes[start + 1];
  const from = start + 2;
  let event = null;
  if (introducer === 0x5d) event = colorReply(bytes.latin1Slice(from, contentEnd));
  else if (introducer === 0x50 && contentEnd - from >= 2 && bytes[from] === 0x3e && bytes[from + 1] === 0x7c) {
    event = versionReply(bytes, from + 2, contentEnd);
  }
  return event ?? unknown(bytes.latin1Slice(start, end));
}

module.exports = { modeReport, cursorReport, keyboardFlags, deviceAttributes, stringEvent };
