// Type declarations of quillmere-page.js: what the shell offers a game page.

/** The menu bar's game commands, by name. */
export declare const Command: {
  readonly NewGame: 'new-game';
  readonly Difficulty: 'difficulty';
  readonly Sound: 'sound';
  readonly AnimateCards: 'animate-cards';
  readonly KeepSorted: 'keep-sorted';
  readonly AutoCoup: 'auto-coup';
  readonly GinRummy: 'gin-rummy';
  readonly ShowScores: 'show-scores';
  readonly ShowCardCounts: 'show-card-counts';
  readonly Help: 'help';
  readonly About: 'about';
};

/** The difficulty levels, as "difficulty" sends them. */
export declare const Difficulty: {
  readonly Moron: 0;
  readonly Basic: 1;
  readonly Advanced: 2;
  readonly Expert: 3;
};
export type DifficultyLevel = (typeof Difficulty)[keyof typeof Difficulty];

/** The commands of the Options menu, each with the new state of its check mark. */
export type OptionName = 'sound' | 'animate-cards' | 'keep-sorted' | 'auto-coup' | 'gin-rummy';
/** The commands that carry nothing but their name. */
export type PlainCommandName =
  | 'new-game'
  | 'show-scores'
  | 'show-card-counts'
  | 'help'
  | 'about';

/** The state each option starts in. */
export declare const initialOptions: { readonly [Name in OptionName]: boolean };

/** One menu command as the page receives it: the name first, then its value if it has one. */
export type MenuCommand =
  | readonly [name: PlainCommandName]
  | readonly [name: 'difficulty', level: DifficultyLevel]
  | readonly [name: OptionName, on: boolean];

/** Whether the page runs inside the shell. */
export declare function inShell(): boolean;

/** The platform the shell runs on ("linux"), or null outside the shell. */
export declare function platform(): string | null;

/**
 * Calls `handler` with each menu command the player chooses. `command` is Quillmere's
 * `MenuCommand` unless the handler names another game's: the build writes each game's
 * commands, from its menus.json, as `GameMenuCommand` in menu-commands.d.ts.
 */
export declare function onMenuCommand<Command extends readonly [string, ...JsonValue[]] = MenuCommand>(
  handler: (command: Command) => void,
): void;

/**
 * Answers the shell's question, asked whenever the player quits, whether a match is in progress.
 * `isMatchActive` must return at once: the shell waits half a second.
 */
export declare function answerQuitCheck(isMatchActive: () => boolean): void;

/** Prints a line on the shell's standard output, after "page: ". */
export declare function log(text: string | number | boolean): void;

/**
 * Has a screen reader say a sentence, as an addition to a live region is read: politely, after
 * what is being said, or at once with `{ assertive: true }`. Outside the shell it does nothing.
 */
export declare function announce(text: string, options?: { readonly assertive?: boolean }): void;

/** A value that crosses the bridge as JSON. */
export type JsonValue =
  | null
  | boolean
  | number
  | string
  | readonly JsonValue[]
  | { readonly [key: string]: JsonValue };

/** Sends a message and does not wait for its reply. "log" is better sent with log(). */
export declare function post(type: string, payload?: JsonValue): void;

/**
 * Sends a message that asks for a reply: "null" once the shell has handled it, undefined when
 * the shell took it for malformed, or outside the shell.
 */
export declare function send(type: string, payload?: JsonValue): Promise<'null' | undefined>;

/**
 * The language the shell's menus and windows speak, as a BCP 47 tag ("fr", "pt-BR", "en"); null
 * outside the shell. The player's locale is navigator.language, which can name a language the
 * shell has no translation for.
 */
export declare function menuLanguage(): Promise<string | null>;
