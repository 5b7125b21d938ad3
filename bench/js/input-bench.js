'use strict';
// The input decoder's section of `npm run bench`: decoding a 1 MiB paste,
// 1 MiB of SGR mouse motion reports, a stream of mixed keys and one of keys
// in the kitty keyboard protocol's forms (presses, releases, modifiers), in MB/s,
// and on the keys Node's own keypress decoder (readline.emitKeypressEvents)
// beside readInput, both fed the same chunks through a stream's 'data'
// events. Rounds alternate the two; figures are medians, the ratio the
// median of the per-round ratios.
const { EventEmitter } = require('node:events');
const readline = require('node:readline');
const path = require('node:path');
const { InputDecoder, readInput } = require(path.join(__dirname, '..', '..', 'lib', 'input', 'index.js'));

const MIB = 1024 * 1024;
const CHUNK = 64 * 1024; // what one read of a terminal gives at most
const KEY_CHUNK = 4 * 1024;
const ROUNDS = 15;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function chunksOf(bytes, size) {
  const chunks = [];
  for (let at = 0; at < bytes.length; at += size) chunks.push(bytes.subarray(at, at + size));
  return chunks;
}

// A paste of program text, in ASCII or with non-ASCII words on half the lines.
const PASTE_LINES = {
  ascii: ['const value = compute(input, { limit: 42 });', '// a comment, and more', '  return left + "right";', '\tif (a < b) b = a;'],
  mixed: ['const value = compute(input, { limit: 42 });', '// naïve café: déjà vu', '  return 漢字 + "かな";', '\tif (a < b) b = a;'],
};
function pasteStream(kind) {
  const lines = PASTE_LINES[kind];
  const parts = [];
  let size = 0;
  for (let i = 0; size < MIB; i++) {
    const line = `${lines[i % lines.length]}\r`;
    parts.push(line);
    size += Buffer.byteLength(line);
  }
  const text = parts.join('');
  return { kind, bytes: Buffer.from(`\x1b[200~${text}\x1b[201~`), events: 1 };
}

// All-motion reports of a mouse crossing a 200 × 60 terminal.
function mouseStream() {
  const parts = [];
  let size = 0;
  let count = 0;
  for (let i = 0; size < MIB; i++, count++) {
    const report = `\x1b[<35;${1 + (i % 200)};${1 + ((i * 7) % 60)}M`;
    parts.push(report);
    size += report.length;
  }
  return { bytes: Buffer.from(parts.join('')), events: count };
}

// Typing with editing and navigation: letters, Enter, Backspace, Ctrl-letters,
// arrows with and without Ctrl, Home/End, PageUp, Delete, F-keys, Alt-letters,
// non-ASCII letters.
function keyStream() {
  const keys = ['h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\r', '\x7f', '\x01', '\x05', '\x1b[A', '\x1b[B',
    '\x1b[1;5C', '\x1b[1;5D', '\x1b[H', '\x1b[F', '\x1b[5~', '\x1b[3~', '\x1bOP', '\x1b[15~', '\x1bb', '\x1bf', 'é', 'ß', 'x'];
  const parts = [];
  let size = 0;
  let count = 0;
  for (let i = 0; size < MIB / 4; i++, count++) {
    const k = keys[(i * 7) % keys.length];
    parts.push(k);
    size += Buffer.byteLength(k);
  }
  return { bytes: Buffer.from(parts.join('')), events: count };
}

// Typing with the kitty keyboard protocol's flags 1, 2 and 8: every key a
// CSI u sequence, with its press and its release, modifiers and functional
// keys among them.
function protocolKeyStream() {
  const keys = ['\x1b[104u', '\x1b[104;1:3u', '\x1b[105u', '\x1b[105;1:3u', '\x1b[13;2u', '\x1b[13;2:3u',
    '\x1b[57441;2u', '\x1b[57441;1:3u', '\x1b[97;6u', '\x1b[97;6:3u', '\x1b[1;5:1A', '\x1b[1;5:3A', '\x1b[97;1:2u'];
  const parts = [];
  let size = 0;
  let count = 0;
  for (let i = 0; size < MIB / 4; i++, count++) {
    const k = keys[i % keys.length];
    parts.push(k);
    size += k.length;
  }
  return { bytes: Buffer.from(parts.join('')), events: count };
}

// With readText, the time includes reading the first character of every
// paste: V8 builds the text of a long string only then.
function timeDecoder(chunks, readText = false) {
  const decoder = new InputDecoder();
  let events = 0;
  let sink = 0;
  const count = (list) => {
    events += list.length;
    if (readText) for (const e of list) if (e.type === 'paste') sink += e.text.charCodeAt(0);
  };
  const start = process.hrtime.bigint();
  for (const chunk of chunks) count(decoder.decode(chunk));
  count(decoder.end());
  return { ns: Number(process.hrtime.bigint() - start), events, sink };
}

// A stream of the given chunks, read by readInput or by readline.
function timeOnStream(chunks, attach) {
  const stream = new EventEmitter();
  let events = 0;
  const detach = attach(stream, () => events++);
  const start = process.hrtime.bigint();
  for (const chunk of chunks) stream.emit('data', chunk);
  const ns = Number(process.hrtime.bigint() - start);
  detach();
  return { ns, events };
}

const withReadInput = (stream, count) => readInput(stream, count);
function withReadline(stream, count) {
  readline.emitKeypressEvents(stream);
  stream.on('keypress', count);
  return () => stream.removeAllListeners();
}

function measure(name, workload, runners) {
  const rounds = runners.map(() => []);
  for (let round = -2; round < ROUNDS; round++) {
    runners.forEach((runner, k) => {
      const { ns, events } = runner.run();
      if (runner.events !== undefined && events !== runner.events) {
        throw new Error(`${runner.label} on ${name}: ${events} events, expected ${runner.events}`);
      }
      if (round >= 0) rounds[k].push(ns);
    });
  }
  return runners.map((runner, k) => ({
    workload: name,
    decoder: runner.label,
    mbps: workload.bytes.length / 1e6 / (median(rounds[k]) / 1e9),
    perEvent: median(rounds[k]) / workload.events,
    ratioToFirst: median(rounds[k].map((ns, r) => ns / rounds[0][r])),
  }));
}

function runInputBenchmarks() {
  const ascii = pasteStream('ascii');
  const mixed = pasteStream('mixed');
  const mouse = mouseStream();
  const keys = keyStream();
  const protocolKeys = protocolKeyStream();
  const mouseChunks = chunksOf(mouse.bytes, CHUNK);
  const keyChunks = chunksOf(keys.bytes, KEY_CHUNK);
  const protocolChunks = chunksOf(protocolKeys.bytes, KEY_CHUNK);
  const rows = [
    ...[ascii, mixed].flatMap((paste) => measure(`paste, 1 MiB of ${paste.kind} text`, paste, [
      { label: 'InputDecoder', events: 1, run: () => timeDecoder(chunksOf(paste.bytes, CHUNK)) },
      { label: '  and the text read', events: 1, run: () => timeDecoder(chunksOf(paste.bytes, CHUNK), true) },
    ])),
    ...measure('SGR mouse motion, 1 MiB', mouse, [{ label: 'InputDecoder', events: mouse.events, run: () => timeDecoder(mouseChunks) }]),
    ...measure(`mixed keys, ${(keys.bytes.length / 1024).toFixed(0)} KiB`, keys, [
      { label: 'InputDecoder', events: keys.events, run: () => timeDecoder(keyChunks) },
      { label: 'readInput', events: keys.events, run: () => timeOnStream(keyChunks, withReadInput) },
      { label: 'readline keypress', events: keys.events, run: () => timeOnStream(keyChunks, withReadline) },
    ]),
    ...measure(`kitty protocol keys, ${(protocolKeys.bytes.length / 1024).toFixed(0)} KiB`, protocolKeys, [
      { label: 'InputDecoder', events: protocolKeys.events, run: () => timeDecoder(protocolChunks) },
    ]),
  ];
  printRows(rows, keys);
  return rows;
}

function printRows(rows, keys) {
  const head = ['input workload', 'decoder', 'MB/s', 'per event', 'time vs first'];
  const table = [head, ...rows.map((r) => [
    r.workload, r.decoder, r.mbps.toFixed(1), `${r.perEvent.toFixed(0)} ns`, `${r.ratioToFirst.toFixed(2)}x`,
  ])];
  const widths = head.map((_, c) => Math.max(...table.map((row) => row[c].length)));
  const line = (row) => row.map((cell, c) => (c < 2 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  ');
  console.log(line(table[0]));
  console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  for (const row of table.slice(1)) console.log(line(row));
  console.log('');
  const pastes = rows.filter((r) => r.workload.startsWith('paste') && r.decoder === 'InputDecoder');
  const slowerPaste = Math.min(...pastes.map((r) => r.mbps));
  const ours = rows.find((r) => r.decoder === 'readInput');
  const node = rows.find((r) => r.decoder === 'readline keypress');
  const speedup = node.ratioToFirst / ours.ratioToFirst;
  console.log(`Medians of ${ROUNDS} rounds; paste and mouse in ${CHUNK / 1024} KiB chunks, keys (${keys.events} of them) in ${KEY_CHUNK / 1024} KiB chunks.`);
  console.log('time vs first: the median of the per-round ratios to the first decoder of the workload.');
  console.log('A paste is timed to its event, and again until its text has been read (V8 builds a long string then).');
  console.log(`Goals: paste >= 200 MB/s ${slowerPaste >= 200 ? 'met' : 'MISSED'} (${slowerPaste.toFixed(0)}); ` +
    `readInput faster than readline on keys ${speedup > 1 ? 'met' : 'MISSED'} (${speedup.toFixed(1)}x).`);
}

module.exports = { runInputBenchmarks };

if (require.main === module) runInputBenchmarks();
