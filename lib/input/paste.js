'use strict';
// The text of a bracketed paste, gathered across chunks. Bytes are decoded
// as they come (the caller may reuse its buffer); a character split between
// chunks waits for its last bytes, and invalid UTF-8 becomes U+FFFD.
//
// A piece of paste text holds at most `limit` bytes of UTF-8: when more
// arrive, the text so far goes out as a paste event of its own, cut between
// two characters, and gathering starts again. So a paste that never ends
// costs bounded memory and is still never read as keys. The bytes counted
// are those of the text given out: an invalid byte becomes U+FFFD, three.

const { isAscii, isUtf8 } = require('node:buffer');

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
      const slice = bytes.subarray(from, cut);
      // Latin-1 decoding is the fast way to read ASCII, and gives a one-byte string.
      if (isAscii(slice)) this.push(bytes.latin1Slice(from, cut), cut - from);
      else if (isUtf8(slice)) this.push(bytes.utf8Slice(from, cut), cut - from);
      else this.pushText(bytes.utf8Slice(from, cut), events);
      if (end === to) {
        if (cut < to) this.unfinished = Buffer.from(bytes.subarray(cut, to));
        return;
      }
      events.push(this.take());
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
    this.pushText(joined.utf8Slice(), events);
    return k;
  }

  push(text, size) {
    this.text += text;
    this.size += size;
  }

  // Text whose UTF-8 may be longer than the bytes it came from: what does
  // not fit goes into the next piece, character by character.
  pushText(text, events) {
    const size = Buffer.byteLength(text);
    if (this.size + size <= this.limit) {
      this.push(text, size);
      return;
    }
    for (const ch of text) {
      const code = ch.codePointAt(0);
      const length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      if (this.size + length > this.limit) events.push(this.take());
      this.push(ch, length);
    }
  }

  // The end of the paste: the last piece, after a character left unfinished
  // has become U+FFFD.
  finish(events) {
    if (this.unfinished !== null) {
      this.pushText(this.unfinished.utf8Slice(), events);
      this.unfinished = null;
    }
    events.push(this.take());
  }

  // The text gathered since the last piece.
  take() {
    const { text } = this;
    this.text = '';
    this.size = 0;
    return { type: 'paste', text };
  }
}

module.exports = { PasteText, MIN_PASTE_LIMIT: 4 };
