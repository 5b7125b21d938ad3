'use strict';
// One frame of the demo: the field, the title bar, the panels and the
// status line, drawn into a CellBuffer from the demo's clock and figures. The
// same scene serves the live terminal and the pipe mode; only the clock
// differs (real time there, simulated time here).
const { drawBox } = require('./box.js');
const { drawField } = require('./field.js');
const { layout } = require('./layout.js');
const { randomSource } = require('./random.js');
const { BarChart } = require('./widgets/bars.js');
const { drawStatus, drawTitle } = require('./widgets/chrome.js');
const { drawClock } = require('./widgets/clock.js');
const { EventLog } = require('./widgets/log.js');
const { drawStyles } = require('./widgets/styles.js');
const { drawTraffic } = require('./widgets/traffic.js');
const { drawWide } = require('./widgets/wide.js');

const TITLES = {
  clock: 'Clock',
  wide: 'Wide characters',
  styles: 'Colours and attributes',
  bars: 'Load',
  log: 'Log',
  traffic: 'Bytes per frame',
};

class Scene {
  // startMs: the wall-clock time (ms since the epoch) at demo time 0.
  // `canvas` is the rgb buffer to draw into, with its renderer.
  constructor({ canvas, startMs, seed = 1, mouse = false }) {
    this.canvas = canvas;
    const { width, height } = canvas;
    this.terminal = null; // no terminal to ask
    this.startMs = startMs;
    this.mouse = mouse;
    const rng = randomSource(seed);
    this.log = new EventLog(rng);
    this.bars = new BarChart(rng);
    this.ripple = null;
    this.panels = layout(width, height);
    this.note(0, `demo started on a ${width}×${height} grid`);
  }

  dateAt(nowMs) {
    return new Date(this.startMs + nowMs);
  }

  // A screen's buffer has the new size already.
  resize(width, height, nowMs) {
    if (this.canvas.width !== width || this.canvas.height !== height) this.canvas.resize(width, height);
    this.panels = layout(width, height);
    this.note(nowMs, `resized to ${width}×${height}`);
  }

  // What the terminal said of itself, for the status line.
  setTerminal(nowMs, terminal) {
    this.terminal = terminal;
    const { version, synchronized, kittyKeyboard } = terminal;
    const keys = kittyKeyboard ? 'kitty keys' : 'legacy keys';
    this.note(nowMs, `${version ?? 'terminal'}: sync ${synchronized ? 'on' : 'off'}, ${keys}`);
  }

  note(nowMs, text) {
    this.log.add(this.dateAt(nowMs), 'INPUT', text);
  }

  // An event from celldelta/input; a mouse press also starts a ripple at
  // its cell.
  input(event, nowMs) {
    if (event.type === 'mouse') {
      this.note(nowMs, `mouse ${event.action} ${event.x},${event.y}`);
      if (event.action === 'press') this.ripple = { x: event.x, y: event.y, t: nowMs / 1000 };
    } else if (event.type === 'paste') {
      this.note(nowMs, `paste of ${[...event.text].length} characters`);
    } else if (event.type === 'key') {
      // A release or a repeat comes only where the terminal reports them
      // (the kitty keyboard protocol); Shift+Enter is told apart there too.
      const modifiers = ['ctrl', 'alt', 'shift', 'super'].filter((name) => event[name]).map((name) => `${name}+`).join('');
      const action = event.action === 'press' || event.action === undefined ? '' : ` ${event.action}`;
      this.note(nowMs, `key ${modifiers}${event.key}${action}`);
    } else if (event.type === 'focus') {
      this.note(nowMs, event.focused ? 'focus gained' : 'focus lost');
    } else {
      this.note(nowMs, `unknown ${JSON.stringify(event.sequence)}`);
    }
  }

  // Draws the frame for demo time nowMs and returns its cells.
  draw(nowMs, stats) {
    const canvas = this.canvas;
    const date = this.dateAt(nowMs);
    this.log.tick(nowMs, (ms) => this.dateAt(ms));
    this.bars.tick(nowMs);
    drawField(canvas, 1, canvas.height - 1, nowMs / 1000, this.ripple);
    drawTitle(canvas, date, this.mouse);
    for (const { name, rect } of this.panels) {
      const inner = drawBox(canvas, rect, TITLES[name]);
      this.drawPanel(name, inner, nowMs, date, stats);
    }
    drawStatus(canvas, stats, this.terminal);
    return canvas.cells;
  }

  drawPanel(name, rect, nowMs, date, stats) {
    const canvas = this.canvas;
    if (name === 'clock') drawClock(canvas, rect, date);
    else if (name === 'wide') drawWide(canvas, rect, nowMs);
    else if (name === 'styles') drawStyles(canvas, rect, nowMs);
    else if (name === 'bars') this.bars.draw(canvas, rect);
    else if (name === 'log') this.log.draw(canvas, rect);
    else if (name === 'traffic') drawTraffic(canvas, rect, stats);
  }
}

module.exports = { Scene };
