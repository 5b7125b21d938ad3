'use strict';
// Ink apps for the writer's tests and benchmark, each a function from a step
// number to the element that step renders, with the terminal size it runs at.
// Colour output is forced (chalk decides when it is first imported).
process.env.FORCE_COLOR = '3';

let loaded = null;
async function loadInk() {
  loaded ??= Promise.all([import('react'), import('ink')]).then(([react, ink]) => ({
    React: react.default,
    ink,
  }));
  return loaded;
}

// A select list of `length` rows whose highlighted row moves one down per
// step, from row `start`: the pointer and the label change colour, the
// description after them stays as it is.
function movingList(React, { Box, Text }, length, start = 0) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    Array.from({ length }, (_, i) => {
      const selected = i === (start + step) % length;
      return React.createElement(
        Box,
        { key: i },
        React.createElement(Text, { color: selected ? 'cyan' : undefined, bold: selected }, `${selected ? '❯' : ' '} item ${String(i).padStart(2, '0')}`),
        React.createElement(Text, { dimColor: true }, '  the quick brown fox jumps over the lazy dog'),
      );
    }),
  );
}

// Messages streaming in, four lines a step, under a status line.
function transcript(React, { Box, Text }) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    Array.from({ length: 4 * step + 1 }, (_, i) => React.createElement(
      Text,
      { key: i, color: i % 4 === 0 ? '#7aa2f7' : undefined, bold: i % 4 === 0 },
      i % 4 === 0 ? `assistant ${i / 4}:` : `  line ${i} of the answer, streaming as it is written`,
    )),
    React.createElement(Text, { key: 'status', dimColor: true }, `tokens: ${step * 37}`),
  );
}

// <Static> lines above a live counter.
function staticLog(React, { Box, Text, Static }) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    React.createElement(
      Static,
      { key: 'log', items: Array.from({ length: 3 * step }, (_, i) => i) },
      (i) => React.createElement(Text, { key: i, color: i % 2 ? 'yellow' : 'cyan' }, `done: task ${i}`),
    ),
    React.createElement(Text, { key: 'live' }, `running task ${3 * step}…`),
  );
}

const SPINNER = '⠋⠙⠹⠸⠼⠴⠦⠧⠇⠏';

// A spinner in 24-bit colour beside CJK text, a gradient bar below.
function spinner(React, { Box, Text }) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    React.createElement(
      Box,
      { key: 'top' },
      React.createElement(Text, { color: `#${(0x30 + step * 20).toString(16).padStart(2, '0')}a0ff` }, SPINNER[step % SPINNER.length]),
      React.createElement(Text, { backgroundColor: '#203040' }, ` 東京の天気を取得中 ${step}/20 `),
    ),
    React.createElement(
      Text,
      { key: 'bar' },
      Array.from({ length: 20 }, (_, i) => (i < step ? '█' : '░')).join(''),
    ),
    React.createElement(Text, { key: 'cjk', underline: true }, '漢字とかなの混ざった行 mixed with ASCII'),
  );
}

// <Static> lines above a live part of `live(step)` rows.
function staticAndLive(React, { Box, Text, Static }, { statics, live }) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    React.createElement(
      Static,
      { key: 'log', items: Array.from({ length: statics(step) }, (_, i) => i) },
      (i) => React.createElement(Text, { key: i, color: i % 2 ? 'yellow' : 'cyan' }, `log line ${i}`),
    ),
    ...Array.from({ length: live(step) }, (_, i) => React.createElement(Text, { key: `live${i}`, bold: i === step % live(step) }, `live ${i} at step ${step}`)),
  );
}

// A list of `length` items in a bordered box, the highlighted one (marked
// with '>') moving one down per step; with `statics`, a <Static> log above.
function boxedList(React, { Box, Text, Static }, length, statics = () => 0) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    React.createElement(
      Static,
      { key: 'log', items: Array.from({ length: statics(step) }, (_, i) => i) },
      (i) => React.createElement(Text, { key: i, color: 'green' }, `log line ${i} written above the box`),
    ),
    React.createElement(
      Box,
      { key: 'box', flexDirection: 'column', borderStyle: 'round' },
      Array.from({ length }, (_, i) => React.createElement(
        Text,
        { key: i, color: i === step % length ? 'cyan' : undefined, inverse: i === step % length },
        `${i === step % length ? '>' : ' '} item ${String(i).padStart(2, '0')} of the list`,
      )),
    ),
  );
}

// A coding assistant's chat transcript of `messages` messages, all in the
// live frame, under a status line whose spinner is the one cell that
// changes per step; with `streaming`, the last message also gets a word a
// step.
function chat(React, { Box, Text }, messages, streaming = false) {
  const words = 'the function reads the file and returns the parsed lines'.split(' ');
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    ...Array.from({ length: messages }, (_, m) => {
      const last = m === messages - 1;
      const body = last && streaming
        ? Array.from({ length: 8 + step }, (_, k) => words[k % words.length]).join(' ')
        : `message ${m}: ${words.join(' ')} ${m % 3 === 0 ? 'and checks each of them against the schema' : ''}`;
      return React.createElement(
        Box,
        { key: m, flexDirection: 'column', marginBottom: 1 },
        React.createElement(Text, { color: m % 2 ? '#7aa2f7' : '#9ece6a', bold: true }, m % 2 ? 'assistant' : 'you'),
        React.createElement(Text, null, body),
      );
    }),
    React.createElement(Text, { key: 'status', dimColor: true }, `${SPINNER[step % SPINNER.length]} thinking`),
  );
}

// A transcript whose finished messages move into <Static>, two a step,
// above the message being written.
function staticTranscript(React, { Box, Text, Static }) {
  return (step) => React.createElement(
    Box,
    { flexDirection: 'column' },
    React.createElement(
      Static,
      { key: 'done', items: Array.from({ length: 2 * step }, (_, i) => i) },
      (i) => React.createElement(Text, { key: i, color: i % 2 ? '#7aa2f7' : undefined }, `${i % 2 ? 'assistant' : 'you'}: message ${i} is finished and kept`),
    ),
    React.createElement(Text, { key: 'live', bold: true }, `assistant: writing message ${2 * step}${'.'.repeat(step % 4)}`),
  );
}

async function apps() {
  const { React, ink } = await loadInk();
  return {
    React,
    ink,
    list: { columns: 120, rows: 40, steps: 12, view: movingList(React, ink, 31) },
    tallList: { columns: 120, rows: 40, steps: 12, view: movingList(React, ink, 61, 40) },
    transcript: { columns: 100, rows: 30, steps: 16, view: transcript(React, ink) },
    staticLog: { columns: 80, rows: 12, steps: 10, view: staticLog(React, ink) },
    spinner: { columns: 60, rows: 10, steps: 20, view: spinner(React, ink) },
    staticTranscript: { columns: 100, rows: 30, steps: 16, view: staticTranscript(React, ink) },
    logAndBox: { columns: 80, rows: 24, steps: 16, view: boxedList(React, ink, 10, (step) => step + 3) },
    chat: (messages, streaming) => ({ columns: 120, rows: 40, steps: 12, view: chat(React, ink, messages, streaming) }),
  };
}

module.exports = { apps, loadInk, staticAndLive, boxedList };
