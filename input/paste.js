'use strict';
// The text of a bracketed paste, gathered across chunks. Bytes are decoded
// as they come (the caller may reuse its buffer), with a character split
// between chunks carried over and invalid UTF-8 as U+FFFD.
//
// A paste holds at most `limit` bytes: when more arrive, the text so far
// goes out as a paste event of its own and gathering starts again, so a
// paste that never ends costs bounded memory and is still never read as keys.

class PasteText {
  constructor(limit) {
    this.limit = limit;
    this.decoder = new TextDecoder('utf-8');
    this.parts = [];
    this.size = 0;
  }

  // Adds bytes[from, to); pushes onto events the pieces that hit the limit.
  add(bytes, from, to, events) {
    while (from < to) {
      if (this.size >= this.limit) events.push(this.take(false));
      const end = Math.min(to, from + this.limit - this.size);
      this.parts.push(this.decoder.decode(bytes.subarray(from, end), { stream: true }));
      this.size += end - from;
      from = end;
    }
  }

  // The text gathered since the last piece; at the end of the paste a
  // character left unfinished becomes U+FFFD.
  take(last) {
    if (last) this.parts.push(this.decoder.decode());
    const text = this.parts.length === 1 ? this.parts[0] : this.parts.join('');
    this.parts = [];
    this.size = 0;
    return { type: 'paste', text };
  }
}

module.exports = { PasteText };
