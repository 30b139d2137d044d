// What the shell offers a game page, as one ES module with no dependencies. Copy this file (and
// quillmere-page.d.ts, for TypeScript) into the game's web folder and import it:
//
//   import { onMenuCommand, answerQuitCheck, log } from './quillmere-page.js';
//
// Outside the shell (the page opened in a browser) every function works and does nothing, so the
// page runs anywhere.

const bridge = () => (typeof window !== 'undefined' && window.__shell) || null;
const channel = () => {
  const handlers = typeof window !== 'undefined' && window.webkit && window.webkit.messageHandlers;
  return (handlers && handlers.shell) || null;
};

/** The menu bar's game commands, by name. */
export const Command = Object.freeze({
  NewGame: 'new-game',
  Difficulty: 'difficulty',
  Sound: 'sound',
  AnimateCards: 'animate-cards',
  KeepSorted: 'keep-sorted',
  AutoCoup: 'auto-coup',
  GinRummy: 'gin-rummy',
  ShowScores: 'show-scores',
  ShowCardCounts: 'show-card-counts',
  Help: 'help',
  About: 'about',
});

/** The difficulty levels, as "difficulty" sends them. Advanced is marked when the game starts. */
export const Difficulty = Object.freeze({ Moron: 0, Basic: 1, Advanced: 2, Expert: 3 });

/** The option commands and the state each starts in; the shell never sends the starting states. */
export const initialOptions = Object.freeze({
  'sound': true,
  'animate-cards': true,
  'keep-sorted': true,
  'auto-coup': true,
  'gin-rummy': false,
});

/** Whether the page runs inside the shell. */
export function inShell() {
  return channel() !== null;
}

/** The platform the shell runs on ("linux"), or null outside the shell. */
export function platform() {
  return typeof window !== 'undefined' && typeof window.__shellPlatform === 'string'
    ? window.__shellPlatform
    : null;
}

/**
 * Calls `handler` with each menu command the player chooses: an array of the command's name and,
 * for the options and the difficulty, its value (["sound", false], ["difficulty", 3]). A command
 * this module does not know is passed on as it came, so a newer shell breaks nothing.
 */
export function onMenuCommand(handler) {
  const shell = bridge();
  if (shell && typeof handler === 'function') {
    shell.on('menu-command', (args) => handler(Array.isArray(args) ? args : [String(args)]));
  }
}

/**
 * Answers the shell's question, asked whenever the player quits, whether a match is in progress.
 * `isMatchActive` is called then and must return at once: the shell waits half a second. While it
 * says true, the shell asks the player before quitting.
 */
export function answerQuitCheck(isMatchActive) {
  const shell = bridge();
  if (shell && typeof isMatchActive === 'function') {
    shell.on('check-game-active', () => {
      let active = false;
      try {
        active = isMatchActive() === true;
      } catch (error) {
        console.error(error);
      }
      post('game-active-response', active);
    });
  }
}

/** Prints a line on the shell's standard output, after "page: ". */
export function log(text) {
  post('log', String(text));
}

/**
 * Has a screen reader say a sentence: what happens without the player (the opponent's move, a
 * score). It is read as an addition to a live region is, politely after what is being said, or at
 * once with `{ assertive: true }`. Outside the shell it does nothing.
 */
export function announce(text, options) {
  const shell = bridge();
  if (shell && typeof shell.announce === 'function') {
    shell.announce(String(text), { assertive: Boolean(options && options.assertive === true) });
  }
}

/** Sends a message and does not wait for its reply. It never throws. */
export function post(type, payload) {
  const shell = channel();
  if (!shell) return;
  try {
    const body = payload === undefined ? { type: String(type) } : { type: String(type), payload };
    const reply = shell.postMessage(JSON.stringify(body));
    if (reply && typeof reply.catch === 'function') reply.catch(() => {});
  } catch (error) {
    // A payload JSON can't hold, or a handler gone with the page: nothing to send.
  }
}

/**
 * Sends a message that asks for a reply, and resolves with the reply: the text "null" once the
 * shell has handled it, or undefined when the shell took it for malformed (too large, say), or
 * outside the shell. It never rejects.
 */
export async function send(type, payload) {
  const shell = channel();
  if (!shell) return undefined;
  try {
    const body = { type: String(type), id: 1 };
    if (payload !== undefined) body.payload = payload;
    const reply = await shell.postMessage(JSON.stringify(body));
    return typeof reply === 'string' ? reply : undefined;
  } catch (error) {
    return undefined;
  }
}

/**
 * The language the shell's menus and windows speak, as a BCP 47 tag ("fr", "pt-BR", "en"), so
 * the game can speak the same; null outside the shell. The player's locale itself is in
 * navigator.language, which can differ: a locale the shell has no translation for leaves its
 * menus in English.
 */
export async function menuLanguage() {
  const shell = channel();
  if (!shell) return null;
  try {
    const reply = await shell.postMessage(JSON.stringify({ type: 'menu-language', id: 1 }));
    const tag = typeof reply === 'string' ? JSON.parse(reply) : null;
    return typeof tag === 'string' ? tag : null;
  } catch (error) {
    return null;
  }
}
