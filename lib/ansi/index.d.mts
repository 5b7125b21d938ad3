// Type declarations for celldelta/ansi as an ES module: the same as index.d.ts.
export * from './index.js';
