// Type declarations for celldelta/cells as an ES module: the same as cells.d.ts.
export * from './index.js';
