'use strict';
// Where an escape sequence ends, and what kind it is, read with a charCode
// loop. Results go into the exported `found` record (one per process, reused)
// so that scanning allocates nothing.

const ESC = 0x1b;
const BEL = 0x07;
const BACKSLASH = 0x5c;

const Kind = Object.freeze({
  CSI: 1, // ESC [ ... final
  OSC: 2, // ESC ] ... BEL or ST
  STRING: 3, // DCS, SOS, PM, APC: ESC P/X/^/_ ... ST
  ESCAPE: 4, // ESC, intermediates, final
  BROKEN: 5, // cut short by a control character or another ESC
  CANCELLED: 6, // a string ended by CAN or SUB, which a terminal drops
});

const CAN = 0x18;
const SUB = 0x1a;

const found = {
  kind: 0,
  // CSI: the private marker (< = > ?) or 0; the parameter bytes [start, end);
  // the intermediate byte (the last one) or 0; the final byte.
  // OSC and ESCAPE: [start, end) is the string or the intermediates.
  marker: 0,
  start: 0,
  end: 0,
  intermediate: 0,
  final: 0,
};

// Scans the sequence that starts with the ESC at text[i]. Returns the index
// after it, or -1 when the text ends before the sequence does.
function scanSequence(text, i) {
  const n = text.length;
  if (i + 1 >= n) return -1;
  const c = text.charCodeAt(i + 1);
  if (c === 0x5b) return scanCsi(text, i + 2, n);
  if (c === 0x5d) return scanString(text, i + 2, n, Kind.OSC, true);
  if (c === 0x50 || c === 0x58 || c === 0x5e || c === 0x5f) return scanString(text, i + 2, n, Kind.STRING, false);
  let j = i + 1;
  while (j < n && (text.charCodeAt(j) & 0xfff0) === 0x20) j++;
  if (j >= n) return -1;
  const last = text.charCodeAt(j);
  found.start = i + 1;
  found.end = j;
  if (last >= 0x30 && last <= 0x7e) {
    found.kind = Kind.ESCAPE;
    found.final = last;
    return j + 1;
  }
  found.kind = Kind.BROKEN;
  return j;
}

function scanCsi(text, j, n) {
  found.marker = 0;
  found.intermediate = 0;
  if (j < n) {
    const c = text.charCodeAt(j);
    if (c >= 0x3c && c <= 0x3f) {
      found.marker = c;
      j++;
    }
  }
  found.start = j;
  while (j < n) {
    const c = text.charCodeAt(j);
    if (c >= 0x30 && c <= 0x3f) {
      j++;
      continue;
    }
    found.end = j;
    while (j < n && (text.charCodeAt(j) & 0xfff0) === 0x20) found.intermediate = text.charCodeAt(j++);
    if (j >= n) return -1;
    const last = text.charCodeAt(j);
    if (last >= 0x40 && last <= 0x7e) {
      found.kind = Kind.CSI;
      found.final = last;
      return j + 1;
    }
    found.kind = Kind.BROKEN;
    return j;
  }
  return -1;
}

// OSC ends at BEL or ST, the other strings at ST only. An ESC that does not
// begin ST cuts the string short, and CAN or SUB cancels it, as in a
// terminal.
function scanString(text, j, n, kind, belEnds) {
  found.start = j;
  for (; j < n; j++) {
    const c = text.charCodeAt(j);
    if (c === CAN || c === SUB) {
      found.kind = Kind.CANCELLED;
      found.end = j;
      return j + 1;
    }
    if (c === BEL && belEnds) {
      found.kind = kind;
      found.end = j;
      return j + 1;
    }
    if (c === ESC) {
      if (j + 1 >= n) return -1;
      found.end = j;
      if (text.charCodeAt(j + 1) === BACKSLASH) {
        found.kind = kind;
        return j + 2;
      }
      found.kind = Kind.BROKEN;
      return j;
    }
  }
  return -1;
}

// Whether the ESC at text[i] begins a string (OSC, DCS, SOS, PM or APC).
function beginsString(text, i) {
  const c = text.charCodeAt(i + 1);
  return c === 0x5d || c === 0x50 || c === 0x58 || c === 0x5e || c === 0x5f;
}

module.exports = { Kind, found, scanSequence, beginsString, ESC, BEL, CAN, SUB, BACKSLASH };
