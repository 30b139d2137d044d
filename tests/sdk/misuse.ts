// What the declarations must refuse. Every line below is a mistake, so each must fail to
// compile: @ts-expect-error makes the check fail if any of them compiles.
import { Difficulty, announce, answerQuitCheck, onMenuCommand, post, send, type MenuCommand } from 'quillmere-page';

onMenuCommand((command) => {
  if (command[0] === 'difficulty') {
    // @ts-expect-error a level is a number, not a name
    const name: string = command[1];
    void name;
  }
  if (command[0] === 'new-game') {
    // @ts-expect-error "new-game" carries no value
    void command[1].toString();
  }
});

// @ts-expect-error there is no "quit" command
const quit: MenuCommand = ['quit'];
// @ts-expect-error an option carries its new state, a boolean
const sound: MenuCommand = ['sound', 'on'];
// @ts-expect-error there is no fifth level
const hardest: MenuCommand = ['difficulty', 4];
// @ts-expect-error the levels are constants
Difficulty.Expert = 4;
// @ts-expect-error the quit check answers a boolean, at once, not a promise
answerQuitCheck(async () => true);
// @ts-expect-error a payload must be JSON: a function is not
post('score', () => 1);
// @ts-expect-error the reply is the text "null" or nothing, never a number
const reply: Promise<number> = send('ready');

// @ts-expect-error assertive is true or false, not a word
announce('Your lead.', { assertive: 'yes' });

void [quit, sound, hardest, reply];
