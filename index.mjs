// Package entry for `import`: the same module object that `require` gives,
// with its three exports also as named exports.
import { createRequire } from 'node:module';

const celldelta = createRequire(import.meta.url)('./index.js');

export const { Renderer, TerminalGuard, terminalSize } = celldelta;
export default celldelta;
