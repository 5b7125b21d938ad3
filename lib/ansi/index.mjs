// celldelta/ansi as an ES module: the same objects as index.js.
import ansi from './index.js';

export const { putAnsi, createTerminalWriter, TerminalWriter } = ansi;
