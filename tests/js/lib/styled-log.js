'use strict';
// Styled text of a chosen size, as a program's log reaches putAnsi: lines of
// coloured fields with a little non-ASCII text in them, each line wider than
// the buffers it is put into.
const LEVELS = [['\x1b[32m', 'INFO'], ['\x1b[33;1m', 'WARN'], ['\x1b[31;1m', 'FAIL'], ['\x1b[2m', 'DBUG']];

function styledLine(k, columns) {
  const [pen, level] = LEVELS[k % LEVELS.length];
  let line = `\x1b[38;5;${k % 256}m${String(k).padStart(8, '0')}\x1b[0m ${pen}${level}\x1b[0m`;
  for (let field = 0; line.length < columns * 2; field++) {
    line += ` \x1b[38;2;${(k * 7) & 255};${(field * 31) & 255};99mrequest-${field} café ${k % 1000}ms\x1b[39m`;
  }
  return line;
}

// Lines of styled text (LF-separated) of at least `bytes` UTF-16 units.
function styledLog(bytes, columns = 120) {
  const lines = [];
  let length = 0;
  for (let k = 0; length < bytes; k++) {
    const line = styledLine(k, columns);
    lines.push(line);
    length += line.length + 1;
  }
  return lines.join('\n');
}

// One line of styled text of at least `bytes` units.
const styledRun = (bytes) => styledLog(bytes).replaceAll('\n', ' ');

module.exports = { styledLog, styledRun };
