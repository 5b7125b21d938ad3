// celldelta/screen loaded with require: the same declarations.
import screenModule = require('celldelta/screen');

const screen = new screenModule.Screen({ fps: 60 });
const options: screenModule.ScreenOptions = { altScreen: false };
// @ts-expect-error: fps is a number
new screenModule.Screen({ fps: '60' });
void screen;
void options;
