'use strict';
// Double-width text: CJK, kana, hangul, fullwidth forms and emoji, each
// character in two cells (the right one holding the continuation mark),
// with a ticker that scrolls through them one column at a time, so wide
// characters are cut in half at its edges.
const { textWidth } = require('celldelta/cells');
const { putClipped } = require('../text.js');
const { PANEL_BG } = require('../box.js');

const SCRIPTS = '漢字 かな カナ 한글 — two cells each';
const FULLWIDTH = 'ＦＵＬＬＷＩＤＴＨ　ｆｏｒｍｓ';
const EMOJI = ['🚀', '🌏', '🎉', '✨', '🐱', '🍣', '🌈', '⭐'];
const TICKER = '東京 +1.2% ▲   大阪 −0.4% ▼   서울 +0.8% ▲   上海 +2.1% ▲   台北 −1.0% ▼   ';
const TICKER_STEP_MS = 120;
const EMOJI_STEP_MS = 300;

const TEXT = { fg: 223, bg: PANEL_BG };
const SOFT = { fg: 152, bg: PANEL_BG };
const EMOJI_STYLE = { fg: 231, bg: PANEL_BG };
const EMOJI_LIT = { fg: 231, bg: 60, bold: true };
const UP = { fg: 120, bg: PANEL_BG };
const DOWN = { fg: 210, bg: PANEL_BG };

function drawTicker(canvas, rect, y, nowMs) {
  const period = textWidth(TICKER);
  const shift = Math.floor(nowMs / TICKER_STEP_MS) % period;
  const right = rect.x + rect.w;
  for (let x = rect.x - shift; x < right; x += period) {
    let col = x;
    for (const ch of TICKER) {
      const st = ch === '▲' ? UP : ch === '▼' ? DOWN : TEXT;
      col = putClipped(canvas, col, y, ch, st, { left: rect.x, right });
    }
  }
}

function drawWide(canvas, rect, nowMs) {
  const right = rect.x + rect.w;
  const rows = [
    () => putClipped(canvas, rect.x, rect.y, SCRIPTS, TEXT, { right }),
    (y) => {
      const lit = Math.floor(nowMs / EMOJI_STEP_MS) % EMOJI.length;
      let x = rect.x;
      EMOJI.forEach((e, i) => {
        x = putClipped(canvas, x, y, e, i === lit ? EMOJI_LIT : EMOJI_STYLE, { right }) + 1;
      });
    },
    (y) => drawTicker(canvas, rect, y, nowMs),
    (y) => putClipped(canvas, rect.x, y, FULLWIDTH, SOFT, { right }),
  ];
  rows.slice(0, rect.h).forEach((draw, i) => draw(rect.y + i));
}

module.exports = { drawWide };
