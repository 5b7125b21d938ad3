'use strict';
// Node-API functions of the WebAssembly runtime that are replaced so that
// the module sees what Node itself would give it.
//
// napi_get_value_string_utf8: the runtime's own encoder reads a lone
// surrogate as the first half of a pair, eating the character after it;
// Node writes U+FFFD for it. TextEncoder does what Node does, and never
// cuts a character in two when the buffer is short.
const STATUS_INVALID_ARG = 1;
const STATUS_STRING_EXPECTED = 3;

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
}

module.exports = { fixImports, utf8Length };
