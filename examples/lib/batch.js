'use strict';
// The demo without a terminal (standard output is a pipe or a file, as in
// CI): the same scene is rendered for a fixed number of frames on simulated
// time, the updates are measured and thrown away, and a summary is printed.
// Nothing touches the terminal, so no escape sequence reaches the pipe.
const { performance } = require('node:perf_hooks');
const { CellBuffer } = require('celldelta/cells');
const { Scene } = require('./scene.js');
const { FrameStats, median } = require('./stats.js');
const { DEMO_RENDERER, FullRedrawMeter, utf8Bytes } = require('./measure.js');

// The clock shows the same time on every run, and the data is seeded, so
// runs differ only by the measured times that the status line shows.
const START = new Date(2025, 0, 1, 9, 41, 0).getTime();

function renderFrames({ frames, fps, size: [width, height] }, { Renderer }) {
  // The encoder and layout of the live demo, so the figures are its figures.
  const renderer = new Renderer(width, height, DEMO_RENDERER);
  const scene = new Scene({ canvas: new CellBuffer(width, height, { layout: 'rgb', renderer }), startMs: START });
  const full = new FullRedrawMeter(Renderer);
  const stats = new FrameStats();
  const encodeMs = [];
  const drawMs = [];
  for (let i = 0; i < frames; i++) {
    const nowMs = (i * 1000) / fps;
    const t0 = performance.now();
    const cells = scene.draw(nowMs, stats);
    const t1 = performance.now();
    const update = renderer.renderDiff(cells);
    const t2 = performance.now();
    stats.record({
      sent: utf8Bytes(update),
      full: full.bytes(cells, width, height),
      frameMs: t2 - t0,
      renderMs: t2 - t1,
      atMs: nowMs,
    });
    drawMs.push(t1 - t0);
    encodeMs.push(t2 - t1);
  }
  return { stats, encodeMs, drawMs };
}

const perFrame = (total, frames) => (frames ? (total / frames).toFixed(1) : '0.0');
const ms = (value) => (Number.isNaN(value) ? 'n/a' : `${value.toFixed(3)} ms`);

function summary(options, { stats, encodeMs, drawMs }) {
  const [width, height] = options.size;
  const { frames, totalSent, totalFull } = stats;
  const saved = totalFull ? (100 * (1 - totalSent / totalFull)).toFixed(1) : '0.0';
  return [
    'celldelta demo: standard output is not a terminal, so the frames were rendered with renderDiff, not drawn',
    `frames: ${frames} of ${width}x${height} cells, ${(frames / options.fps).toFixed(1)} s of animation at ${options.fps} fps`,
    `bytes sent: ${totalSent} (${perFrame(totalSent, frames)} per frame)`,
    `full redraws: ${totalFull} (${perFrame(totalFull, frames)} per frame)`,
    `saved: ${saved}%`,
    `median time per frame: ${ms(median(encodeMs))} in renderDiff, ${ms(median(drawMs))} drawing the cells`,
    '',
  ].join('\n');
}

function runBatch(options, celldelta, write) {
  write(summary(options, renderFrames(options, celldelta)));
}

module.exports = { runBatch };
