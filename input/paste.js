'use strict';
// The text of a bracketed paste, gathered across chunks. Bytes are decoded
// as they come (the caller may reuse its buffer); a character split between
// chunks waits for its last bytes, and invalid UTF-8 becomes U+FFFD.
//
// A piece of paste text holds at most `limit` bytes: when more arrive, the
// text so far goes out as a paste event of its own, cut between two
// characters, and gathering starts again. So a paste that never ends costs
// bounded memory and is still never read as keys.

const { isAscii } = require('node:buffer');

const isContinuation = (b) => (b & 0xc0) === 0x80;
const charLength = (lead) => (lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2);

// The end of the last whole character in bytes[from, end): end, or the
// start of a character that the bytes from there do not finish. Cutting
// before a lead byte never changes how the bytes on either side decode.
function wholeCharactersEnd(bytes, from, end) {
  for (let j = end - 1; j >= from && j >= end - 3; j--) {
    const b = bytes[j];
    if (isContinuation(b)) continue;
    return b >= 0xc0 && j + charLength(b) > end ? j : end;
  }
  return end;
}

class PasteText {
  constructor(limit) {
    this.limit = limit;
    // Pieces are joined with +: V8 links them and copies once, when the
    // text is first read.
    this.text = '';
    this.size = 0; // bytes of the text
    this.unfinished = null; // the first bytes of a character split between chunks
  }

  // Adds bytes[from, to); pushes onto events the pieces that filled up.
  add(bytes, from, to, events) {
    if (this.unfinished !== null) from = this.finishCharacter(bytes, from, to, events);
    while (from < to) {
      const end = Math.min(to, from + this.limit - this.size);
      const cut = wholeCharactersEnd(bytes, from, end);
      // Latin-1 decoding is the fast way to read ASCII, and gives a one-byte string.
      const piece = isAscii(bytes.subarray(from, cut)) ? bytes.latin1Slice(from, cut) : bytes.utf8Slice(from, cut);
      this.push(piece, cut - from);
      if (end === to) {
        if (cut < to) this.unfinished = Buffer.from(bytes.subarray(cut, to));
        return;
      }
      events.push(this.take(false));
      from = cut;
    }
  }

  // The character begun in the last chunk, with the continuation bytes that
  // start this one; returns where the rest of the text starts.
  finishCharacter(bytes, from, to, events) {
    const missing = charLength(this.unfinished[0]) - this.unfinished.length;
    let k = from;
    while (k < to && k - from < missing && isContinuation(bytes[k])) k++;
    const joined = Buffer.concat([this.unfinished, bytes.subarray(from, k)]);
    this.unfinished = null;
    if (k === to && k - from < missing) {
      this.unfinished = joined;
      return to;
    }
    if (this.size + joined.length > this.limit) events.push(this.take(false));
    this.push(joined.utf8Slice(), joined.length);
    return k;
  }

  push(text, size) {
    this.text += text;
    this.size += size;
  }

  // The text gathered since the last piece; at the end of the paste a
  // character left unfinished becomes U+FFFD.
  take(last) {
    if (last && this.unfinished !== null) {
      this.text += this.unfinished.utf8Slice();
      this.unfinished = null;
    }
    const { text } = this;
    this.text = '';
    this.size = 0;
    return { type: 'paste', text };
  }
}

module.exports = { PasteText, MIN_PASTE_LIMIT: 4 };
