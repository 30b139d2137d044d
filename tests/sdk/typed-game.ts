// A game's use of the page module as its developers would write it: this must compile.
import {
  Command,
  Difficulty,
  announce,
  answerQuitCheck,
  initialOptions,
  log,
  onMenuCommand,
  post,
  send,
  menuLanguage,
  type DifficultyLevel,
  type MenuCommand,
} from 'quillmere-page';

let level: DifficultyLevel = Difficulty.Advanced;
let sound = initialOptions.sound;
let matchActive = false;

function handle(command: MenuCommand): void {
  switch (command[0]) {
    case Command.NewGame:
      matchActive = true;
      break;
    case 'difficulty':
      level = command[1];
      break;
    case 'sound':
      sound = command[1];
      break;
    case 'animate-cards':
    case 'keep-sorted':
    case 'auto-coup':
    case 'gin-rummy': {
      const on: boolean = command[1];
      log(command[0] + ' ' + on);
      break;
    }
    case 'show-scores':
    case 'show-card-counts':
    case 'help':
    case 'about':
      log(command[0]);
      break;
  }
}

onMenuCommand(handle);
answerQuitCheck(() => matchActive);
post('score', { player: 7, computer: [1, 2], final: false, note: null });
send('ready').then((reply) => {
  const handled: boolean = reply === 'null';
  log(handled);
});
log(`level ${level}, sound ${sound}`);
announce('The computer plays the 7 of spades.');
announce('Time is up!', { assertive: true });
menuLanguage().then((tag) => {
  const speaks: string = tag ?? navigator.language;
  log(speaks);
});
