'use strict';
// Node-API functions of the WebAssembly runtime that are replaced so that
// the module sees what Node itself would give it.
//
// napi_get_value_string_utf8: the runtime's own encoder reads a lone
// surrogate as the first half of a pair, eating the character after it;
// Node writes U+FFFD for it. TextEncoder does what Node does, and never
// cuts a character in two when the buffer is short.
//
// napi_create_string_latin1 and _utf16: the runtime builds the string a
// character at a time in JavaScript, which for a large update costs more
// than making it; Buffer decodes both at once (and, as Node, keeps a lone
// surrogate of UTF-16 as it is).
const { Buffer } = require('node:buffer');

const STATUS_INVALID_ARG = 1;
const AUTO_LENGTH = 0xffffffff;
const MAX_LENGTH = 0x7fffffff;
const STATUS_STRING_EXPECTED = 3;
const STATUS_GENERIC_FAILURE = 9;

const encoder = new TextEncoder();

// Bytes of UTF-8 for a string, a lone surrogate counting as U+FFFD (3).
function utf8Length(text) {
  let bytes = text.length;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) continue;
    if (unit < 0x800) {
      bytes += 1;
    } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length &&
               (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 2; // four bytes for two units
      i++;
    } else {
      bytes += 2;
    }
  }
  return bytes;
}

function fixImports(napi, { context, getMemory }) {
  napi.napi_get_value_string_utf8 = (env, value, buf, bufSize, result) => {
    if (!env) return STATUS_INVALID_ARG;
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    if (!value) return envObject.setLastError(STATUS_INVALID_ARG);
    const text = context.handleStore.get(value).value;
    if (typeof text !== 'string') return envObject.setLastError(STATUS_STRING_EXPECTED);
    const memory = getMemory().buffer;
    buf >>>= 0;
    bufSize >>>= 0;
    result >>>= 0;
    let length = 0;
    if (!buf) {
      if (!result) return envObject.setLastError(STATUS_INVALID_ARG);
      length = utf8Length(text);
    } else if (bufSize !== 0) {
      length = encoder.encodeInto(text, new Uint8Array(memory, buf, bufSize - 1)).written;
      new Uint8Array(memory)[buf + length] = 0;
    }
    if (result) new DataView(memory).setUint32(result, length, true);
    return envObject.clearLastError();
  };

  // A string from `length` units of `unitBytes` bytes at `at` (up to a zero
  // unit with NAPI_AUTO_LENGTH), as the runtime's own checks have it.
  const stringMaker = (unitBytes, encoding) => (env, at, length, result) => {
    if (!env) return STATUS_INVALID_ARG;
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    at >>>= 0;
    length >>>= 0;
    result >>>= 0;
    if ((length !== 0 && !at) || !result) return envObject.setLastError(STATUS_INVALID_ARG);
    if (length !== AUTO_LENGTH && length > MAX_LENGTH) return envObject.setLastError(STATUS_INVALID_ARG);
    const memory = getMemory().buffer;
    if (length === AUTO_LENGTH) {
      const units = unitBytes === 1 ? new Uint8Array(memory, at) : new Uint16Array(memory, at);
      length = units.indexOf(0);
    }
    let text;
    try {
      text = length === 0 ? '' : Buffer.from(memory, at, length * unitBytes).toString(encoding);
    } catch {
      // Longer than a string may be, or no memory: as V8 refuses it to Node.
      return envObject.setLastError(STATUS_GENERIC_FAILURE);
    }
    new DataView(memory).setUint32(result, context.addToCurrentScope(text).id, true);
    return envObject.clearLastError();
  };
  napi.napi_create_string_latin1 = stringMaker(1, 'latin1');
  napi.napi_create_string_utf16 = stringMaker(2, 'utf16le');
}

module.exports = { fixImports, utf8Length };
