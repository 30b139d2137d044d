// @ts-check
// The smallest page that keeps the shell's contract, through the page module: it answers the
// quit check, shows every menu command it receives, and logs. Outside the shell the module does
// nothing, and the page still works on its own.
import { answerQuitCheck, log, onMenuCommand, platform, send } from './quillmere-page.js';

/** The commands of this game's menus.json, as the build writes their types. */
/** @typedef {import('./menu-commands').GameMenuCommand} MenuCommand */

const active = /** @type {HTMLInputElement} */ (document.getElementById('active'));
const received = /** @type {HTMLElement} */ (document.getElementById('log'));

const shell = platform();
if (shell) {
  /** @type {HTMLElement} */ (document.getElementById('platform')).textContent = shell;
}

// Quitting waits half a second for this answer; true makes the shell ask the player.
answerQuitCheck(() => active.checked);

// Each command is an array: its name, then its value if it has one.
onMenuCommand(/** @param {MenuCommand} command */ (command) => {
  const name = command[0];
  const value = command.length > 1 ? command[1] : undefined;
  const line = value === undefined ? name : name + ' ' + JSON.stringify(value);
  received.textContent += line + '\n';
  log('menu-command ' + line);
  if (name === 'new-game') active.checked = true;
});

// A message that asks for a reply: "null" once the shell has handled it.
send('example-started').then((reply) => log('example ready (reply ' + reply + ')'));
