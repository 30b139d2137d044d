// The smallest page that keeps the shell's contract, through the page module: it answers the
// quit check, shows every menu command it receives, and logs. Outside the shell the module does
// nothing, and the page still works on its own.
import { answerQuitCheck, log, onMenuCommand, platform, send } from './quillmere-page.js';

const active = document.getElementById('active');
const received = document.getElementById('log');

if (platform()) {
  document.getElementById('platform').textContent = platform();
}

// Quitting waits half a second for this answer; true makes the shell ask the player.
answerQuitCheck(() => active.checked);

// Each command is an array: its name, then its value if it has one.
onMenuCommand((command) => {
  const [name, value] = command;
  const line = value === undefined ? name : name + ' ' + JSON.stringify(value);
  received.textContent += line + '\n';
  log('menu-command ' + line);
  if (name === 'new-game') active.checked = true;
});

// A message that asks for a reply: "null" once the shell has handled it.
send('example-started').then((reply) => log('example ready (reply ' + reply + ')'));
