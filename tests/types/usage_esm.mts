// The declarations as an ES module sees them through the package name: the
// three named exports and the default export, with the same types as for
// require.
import celldelta, {
  Renderer,
  TerminalGuard,
  terminalSize,
  type TerminalGuardOptions,
  type TerminalSize,
} from 'celldelta';

const update: string = new Renderer(2, 1).renderDiff(new Uint32Array(4));
const size: TerminalSize = terminalSize();
const sameClass: typeof Renderer = celldelta.Renderer;
const guard: TerminalGuard = new celldelta.TerminalGuard();
const inline: TerminalGuardOptions = { altScreen: false, mouse: 'click' };
const inlineGuard = new TerminalGuard(inline);
void [update, size, sameClass, guard, inlineGuard];

// @ts-expect-error the module has no export other than its three
import { encodeFrame } from 'celldelta';
void encodeFrame;
// @ts-expect-error sizes are numbers, never strings
new Renderer(2, '1');
