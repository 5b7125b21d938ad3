'use strict';
// OSC 8 hyperlinks: "8 ; params ; uri". The URI goes to the buffer's own
// table; one that the table refuses leaves the text unlinked.

// True when the OSC string text[start, end) is an OSC 8.
function isLink(text, start, end) {
  return end - start >= 2 && text.charCodeAt(start) === 0x38 && text.charCodeAt(start + 1) === 0x3b;
}

// The link id that the OSC 8 in text[start, end) asks for: 0 to close the
// link, or the id the buffer gives its URI.
function linkId(buffer, text, start, end) {
  const uriStart = text.indexOf(';', start + 2);
  if (uriStart < 0 || uriStart >= end) return 0;
  if (uriStart + 1 === end) return 0;
  try {
    return buffer.hyperlink(text.slice(uriStart + 1, end));
  } catch (error) {
    if (error instanceof RangeError) return 0;
    throw error;
  }
}

module.exports = { isLink, linkId };
