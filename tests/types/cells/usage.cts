// celldelta/cells by its package name from CommonJS.
import cells = require('celldelta/cells');

const buffer: cells.CellBuffer = new cells.CellBuffer(2, 1);
const end: number = buffer.put(0, 0, '中', cells.style({ underline: true }));
void end;

// @ts-expect-error width is read-only
buffer.width = 3;

const rgb = new cells.CellBuffer(4, 1, { layout: 'rgb' });
const bold = rgb.style({ fg: '#ff8800', bg: 'brightBlue', underline: 'curly' });
rgb.put(0, 0, 'ab', bold);
rgb.put(2, 0, 'cd', bold.style, cells.rgbColor(1, 2, 3), cells.paletteColor(200));
const depth: cells.ColorDepth = cells.colorDepth({ TERM: 'xterm-256color' }, { isTTY: true });
const word: cells.ColorWord | undefined = rgb.fgAt(0, 0);
const link: string | undefined = rgb.linkAt(0, 0);
void [depth, word, link, cells.textWidth('x', { layout: 'rgb' }), cells.parseColor('red')];

// @ts-expect-error an underline style it does not know
rgb.style({ underline: 'wavy' });
