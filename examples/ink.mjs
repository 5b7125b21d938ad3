#!/usr/bin/env node
// An Ink app drawn through celldelta/ansi: a transcript that streams past
// the bottom of the screen, a spinner in 24-bit colour and a list whose
// highlight moves, with no flicker and the scrollback kept. Runs for a few
// seconds; q ends it sooner. `npm run example:ink`, or:
//   node examples/ink.mjs [--fullscreen] [--sync] [--plain]
// --sync wraps each frame in synchronized output; --plain runs Ink alone,
// to compare.
import React, { useEffect, useState } from 'react';
import { Box, Text, render, useApp, useInput } from 'ink';
import { createTerminalWriter } from 'celldelta/ansi';

const h = React.createElement;
const SPINNER = '⠋⠙⠹⠸⠼⠴⠦⠧⠇⠏';
const WORDS = 'the writer keeps a model of the frame and sends the terminal only the cells that changed'.split(' ');
const fullscreen = process.argv.includes('--fullscreen');
const plain = process.argv.includes('--plain');
const synchronized = process.argv.includes('--sync');

function App() {
  const { exit } = useApp();
  const [tick, setTick] = useState(0);
  useInput((input) => {
    if (input === 'q') exit();
  });
  useEffect(() => {
    const timer = setInterval(() => setTick((t) => t + 1), 50);
    return () => clearInterval(timer);
  }, []);
  useEffect(() => {
    if (tick >= 120) exit();
  }, [tick, exit]);
  const lines = Math.floor(tick / 3);
  const hue = (tick * 6) % 360;
  return h(
    Box,
    { flexDirection: 'column' },
    ...Array.from({ length: lines }, (_, i) => h(
      Text,
      { key: `line${i}`, color: i % 5 === 0 ? '#7aa2f7' : undefined },
      `${String(i).padStart(3)} │ ${WORDS.slice(0, 4 + (i % 12)).join(' ')}`,
    )),
    h(
      Box,
      { key: 'list', flexDirection: 'column', borderStyle: 'round', borderColor: '#565f89' },
      ...Array.from({ length: 5 }, (_, i) => h(
        Text,
        { key: i, color: i === Math.floor(tick / 8) % 5 ? 'cyan' : undefined },
        `${i === Math.floor(tick / 8) % 5 ? '❯' : ' '} option ${i + 1}`,
      )),
    ),
    h(
      Text,
      { key: 'status' },
      h(Text, { color: hslHex(hue) }, SPINNER[tick % SPINNER.length]),
      ` 東京 streaming… ${lines} lines  (q quits)`,
    ),
  );
}

function hslHex(hue) {
  const f = (n) => {
    const k = (n + hue / 30) % 12;
    const value = 0.6 - 0.35 * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(255 * value).toString(16).padStart(2, '0');
  };
  return `#${f(0)}${f(8)}${f(4)}`;
}

const writer = plain ? null : createTerminalWriter({ fullscreen, synchronized });
const { waitUntilExit } = render(h(App), writer === null ? {} : { stdout: writer });
await waitUntilExit();
if (writer !== null) {
  await new Promise((resolve) => writer.end(resolve));
  const { frames, bytesIn, bytesOut, dropped } = writer.stats;
  console.log(`${frames} frames: Ink wrote ${bytesIn} bytes, the terminal got ${bytesOut} (${dropped} sequences dropped)`);
}
