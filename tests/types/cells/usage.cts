// celldelta/cells by its package name from CommonJS.
import cells = require('celldelta/cells');

const buffer: cells.CellBuffer = new cells.CellBuffer(2, 1);
const end: number = buffer.put(0, 0, '中', cells.style({ underline: true }));
void end;

// @ts-expect-error width is read-only
buffer.width = 3;
