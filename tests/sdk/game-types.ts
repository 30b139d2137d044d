// The build writes each game's command types from its menus.json. For Quillmere's own they
// must be the page module's MenuCommand exactly, or the published types and the menus differ.
import type { MenuCommand } from 'quillmere-page';
import type { GameMenuCommand } from 'game-menus';

type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
const same: Same<GameMenuCommand, MenuCommand> = true;
void same;
