// Type declarations for celldelta/screen as an ES module: the same as index.d.ts.
export * from './index.js';
