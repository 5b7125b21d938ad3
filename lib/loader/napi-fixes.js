'use strict';
// Node-API functions of the WebAssembly runtime that are replaced so that
// the module sees what Node itself would give it.
//
// napi_get_value_string_utf8: the runtime's own encoder reads a lone
// surrogate as the first half of a pair, eating the character after it;
// Node writes U+FFFD for it. TextEncoder does what Node does, and never
// cuts a character in two when the buffer is short.
//
// napi_create_string_latin1, _utf16 and _utf8: the runtime builds the
// string a character at a time in JavaScript (UTF-8 up to 16 bytes, and
// with TextDecoder beyond), which for a large update costs more than making
// it; Buffer decodes each at once (and, as Node, keeps a lone surrogate of
// UTF-16 as it is and reads bad UTF-8 as U+FFFD).
//
// napi_get_cb_info, napi_is_typedarray and napi_get_typedarray_info, which
// every frame calls: the runtime asks the memory for its buffer and makes a
// DataView each time, which costs more than the rest of an unchanged frame.
// The same work here writes through the cached views (heap.js); a typed
// array outside WebAssembly memory still goes the runtime's own way.
const STATUS_INVALID_ARG = 1;
const AUTO_LENGTH = 0xffffffff;
const MAX_LENGTH = 0x7fffffff;
const STATUS_STRING_EXPECTED = 3;
const STATUS_GENERIC_FAILURE = 9;
// The runtime's fixed handle of undefined, and Node-API's number of the type.
const HANDLE_UNDEFINED = 1;
const TYPE_UINT32_ARRAY = 6;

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

function fixImports(napi, { context, heap }) {
  napi.napi_get_value_string_utf8 = (env, value, buf, bufSize, result) => {
    if (!env) return STATUS_INVALID_ARG;
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    if (!value) return envObject.setLastError(STATUS_INVALID_ARG);
    const text = context.handleStore.get(value).value;
    if (typeof text !== 'string') return envObject.setLastError(STATUS_STRING_EXPECTED);
    const { bytes, view } = heap();
    buf >>>= 0;
    bufSize >>>= 0;
    result >>>= 0;
    let length = 0;
    if (!buf) {
      if (!result) return envObject.setLastError(STATUS_INVALID_ARG);
      length = utf8Length(text);
    } else if (bufSize !== 0) {
      length = encoder.encodeInto(text, bytes.subarray(buf, buf + bufSize - 1)).written;
      bytes[buf + length] = 0;
    }
    if (result) view.setUint32(result, length, true);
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
    const { buffer, bytes, view } = heap();
    if (length === AUTO_LENGTH) {
      const units = unitBytes === 1 ? bytes.subarray(at) : new Uint16Array(buffer, at);
      length = units.indexOf(0);
    }
    let text;
    try {
      text = length === 0 ? '' : bytes.toString(encoding, at, at + length * unitBytes);
    } catch {
      // Longer than a string may be, or no memory: as V8 refuses it to Node.
      return envObject.setLastError(STATUS_GENERIC_FAILURE);
    }
    view.setUint32(result, context.addToCurrentScope(text).id, true);
    return envObject.clearLastError();
  };
  const { napi_get_typedarray_info: typedArrayInfo } = napi;
  napi.napi_get_cb_info = (env, cbinfo, argc, argv, thisArg, data) => {
    if (!env) return STATUS_INVALID_ARG;
    const envObject = context.envStore.get(env);
    if (!cbinfo) return envObject.setLastError(STATUS_INVALID_ARG);
    const { args, thiz, data: callbackData } = context.scopeStore.get(cbinfo).callbackInfo;
    const { view } = heap();
    argc >>>= 0;
    argv >>>= 0;
    if (argv) {
      if (!argc) return envObject.setLastError(STATUS_INVALID_ARG);
      const wanted = view.getUint32(argc, true);
      const given = Math.min(wanted, args.length);
      let i = 0;
      for (; i < given; i++) view.setUint32(argv + 4 * i, envObject.ensureHandleId(args[i]), true);
      for (; i < wanted; i++) view.setUint32(argv + 4 * i, HANDLE_UNDEFINED, true);
    }
    if (argc) view.setUint32(argc, args.length, true);
    if (thisArg) view.setUint32(thisArg >>> 0, envObject.ensureHandleId(thiz), true);
    if (data) view.setUint32(data >>> 0, callbackData, true);
    return envObject.clearLastError();
  };
  napi.napi_is_typedarray = (env, value, result) => {
    if (!env) return STATUS_INVALID_ARG;
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    if (!value || !result) return envObject.setLastError(STATUS_INVALID_ARG);
    heap().view.setInt8(result >>> 0, context.handleStore.get(value).isTypedArray() ? 1 : 0);
    return envObject.clearLastError();
  };
  napi.napi_get_typedarray_info = (env, typedarray, type, length, data, arraybuffer, byteOffset) => {
    const value = env && typedarray ? context.handleStore.get(typedarray).value : undefined;
    const { buffer, view } = heap();
    if (!(value instanceof Uint32Array) || value.buffer !== buffer || arraybuffer) {
      return typedArrayInfo(env, typedarray, type, length, data, arraybuffer, byteOffset);
    }
    const envObject = context.envStore.get(env);
    envObject.checkGCAccess();
    if (type) view.setInt32(type >>> 0, TYPE_UINT32_ARRAY, true);
    if (length) view.setUint32(length >>> 0, value.length, true);
    if (data) view.setUint32(data >>> 0, value.byteOffset, true);
    if (byteOffset) view.setUint32(byteOffset >>> 0, value.byteOffset, true);
    return envObject.clearLastError();
  };
  napi.napi_create_string_latin1 = stringMaker(1, 'latin1');
  napi.napi_create_string_utf16 = stringMaker(2, 'utf16le');
  napi.napi_create_string_utf8 = stringMaker(1, 'utf8');
}

module.exports = { fixImports, utf8Length };
