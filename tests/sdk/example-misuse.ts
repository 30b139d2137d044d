// The example game's commands, as the build writes them from docs/example/menus.json: every
// line below is a mistake its types must refuse.
import { onMenuCommand } from './quillmere-page.js';
import type { GameMenuCommand } from './menu-commands';

// @ts-expect-error "sound" is Quillmere's command, not the example's
const sound: GameMenuCommand = ['sound', true];
// @ts-expect-error the speed group has three choices, 0 to 2
const fastest: GameMenuCommand = ['speed', 3];
// @ts-expect-error "show-hints" is a toggle: it carries its new state
const hints: GameMenuCommand = ['show-hints'];

onMenuCommand((command: GameMenuCommand) => {
  // @ts-expect-error the example has no "difficulty"
  if (command[0] === 'difficulty') log(command);
});
declare function log(value: unknown): void;

void [sound, fastest, hints];
