// The smallest page that keeps the shell's contract: it answers "check-game-active", shows
// every "menu-command" it receives, and logs through the bridge. Outside the shell there is
// no bridge, and the page still works on its own.
(function () {
  'use strict';
  const shell = window.__shell || { on() {}, post() {}, log() {} };
  const active = document.getElementById('active');
  const log = document.getElementById('log');

  if (window.__shellPlatform) {
    document.getElementById('platform').textContent = window.__shellPlatform;
  }

  // Quitting waits half a second for this answer; true makes the shell ask the player.
  shell.on('check-game-active', () => shell.post('game-active-response', active.checked));

  // args is one array: the command's name, then its value if it has one.
  shell.on('menu-command', (args) => {
    const [name, value] = args;
    const line = value === undefined ? name : name + ' ' + JSON.stringify(value);
    log.textContent += line + '\n';
    shell.log('menu-command ' + line);
    if (name === 'new-game') active.checked = true;
  });

  shell.log('example ready');
})();
