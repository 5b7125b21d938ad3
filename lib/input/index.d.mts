// Type declarations for celldelta/input as an ES module: the same as input.d.ts.
export * from './index.js';
