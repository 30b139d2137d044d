// Runs the match on the table and keeps the page's side of the contract with
// the native shell: menu commands in, "log" and "game-active-response" out.
(function (root) {
  'use strict';
  const { rules: R, ai: AI, table, sound } = root.Quillmere;
  // Outside the shell there is no bridge; the game still runs, it just talks to nobody.
  const shell = window.__shell || { on() {}, post() {}, log() {} };
  const TOTALS_KEY = 'quillmere.totals';

  const opts = {
    level: 2, sound: true, animate: true, sorted: true, autoPlay: true, tally: false,
    showScores: false, showCounts: false, panel: null,
  };
  let match = null;
  let message = '';
  let status = '';
  let totals = loadTotals();
  let stepTimer = 0;

  function loadTotals() {
    try {
      const saved = JSON.parse(localStorage.getItem(TOTALS_KEY) || '{}');
      return { you: Number(saved.you) || 0, cpu: Number(saved.cpu) || 0 };
    } catch (err) {
      return { you: 0, cpu: 0 };
    }
  }

  function saveTotals() {
    try { localStorage.setItem(TOTALS_KEY, JSON.stringify(totals)); } catch (err) { /* storage may be off */ }
  }

  const active = () => Boolean(match && match.phase === 'play');
  const pace = (ms) => (opts.animate ? ms : Math.round(ms * 0.5));
  const suitWord = (suit) => `${table.suitInline(suit)} ${R.SUIT_NAMES[suit]}`;

  // ---- what a screen reader hears ----
  // The table shows the game; a player who can't see it hears it through this live region: the
  // computer's cards, who takes each trick, the score, and whose turn it is. Each announcement is
  // a line of its own, so two close together are both read; only the last few are kept.
  const announcer = document.getElementById('announcer');
  function announce(...sentences) {
    const line = document.createElement('p');
    line.textContent = sentences.filter(Boolean).join(' ');
    announcer.append(line);
    while (announcer.childElementCount > 5) announcer.firstElementChild.remove();
  }
  const suitName = (suit) => R.SUIT_NAMES[suit];
  const scoreSentence = () => `Score: you ${match.points.you}, the computer ${match.points.cpu}.`;
  const turnSentence = () => (active() && match.turn === 'you' && !match.trick.length ? 'Your lead.' : '');

  // Only one game step is ever waiting; scheduling another replaces it.
  function schedule(fn, ms) {
    clearTimeout(stepTimer);
    stepTimer = setTimeout(() => { stepTimer = 0; fn(); }, ms);
  }

  function draw() {
    table.render(match, {
      yourTurn: active() && match.turn === 'you',
      sorted: opts.sorted,
      animate: opts.animate,
      showCounts: opts.showCounts,
      showScores: opts.showScores,
      panel: opts.panel,
      sound: opts.sound,
      autoPlay: opts.autoPlay,
      tally: opts.tally,
      tallyPending: active() && opts.tally !== (match.variant === 'tally'),
      nextVariant: opts.tally ? 'tally' : 'standard',
      levelName: AI.LEVELS[opts.level],
      totals,
      message,
      status,
    });
  }

  // ---- the flow of a match ----
  function startMatch() {
    clearTimeout(stepTimer);
    match = R.newMatch({ variant: opts.tally ? 'tally' : 'standard' });
    shell.log('match started');
    sound.play('deal');
    const variant = R.VARIANTS[match.variant];
    announce(`New match, first to ${variant.target} ${variant.unit}.`,
      `Trumps are ${suitName(match.trump)}.`, turnSentence());
  }

  // Whether the player is at the page: something in it holds the focus. A page driven by a script
  // has nothing focused, and moving the focus there would only draw its ring into the script's
  // snapshots. (The window's own focus says nothing: a menu is just giving it back when its
  // command arrives, and a script's window may have it too.)
  const focusInPage = () => Boolean(document.activeElement) && document.activeElement !== document.body;

  // A match begun from the keyboard carries on in your hand: the New Game button you pressed is
  // gone or of no more use.
  function focusYourHand() {
    if (focusInPage()) table.focusHand();
  }

  // Decides what happens next and says so on the table; `note` reports what just happened.
  function proceed(note = '') {
    let prompt = '';
    if (!active()) {
      draw();
      return;
    }
    if (match.trick.length === 2) {
      const winner = R.trickWinner(match);
      const value = R.trickValue(match.variant, match.trick.map((p) => p.card));
      const gain = match.variant === 'tally' ? ` (+${value})` : '';
      prompt = winner === 'you' ? `You take the trick${gain}.` : `The computer takes the trick${gain}.`;
      schedule(collectTrick, pace(1100));
    } else if (match.turn === 'cpu') {
      prompt = 'The computer is thinking…';
      schedule(cpuMove, pace(700));
    } else {
      const legal = R.legalMoves(match, 'you');
      if (match.trick.length) {
        const led = match.trick[0].card;
        prompt = `The computer leads the ${table.cardName(led)}: follow ${suitWord(led.suit)} if you can.`;
      } else {
        prompt = 'Your lead: click a card to play it.';
      }
      if (opts.autoPlay && legal.length === 1) {
        prompt = `Only the ${table.cardName(legal[0])} can be played, so it is played for you.`;
        announce(prompt);
        const id = legal[0].id;
        schedule(() => playYours(id), pace(900));
      } else {
        clearTimeout(stepTimer);
      }
    }
    message = [note, prompt].filter(Boolean).join(' ');
    draw();
  }

  function cpuMove() {
    if (!active() || match.turn !== 'cpu') return;
    const card = AI.choose(match, 'cpu', opts.level);
    if (!card) return;
    R.play(match, 'cpu', card.id);
    sound.play('play');
    announce(`The computer ${match.trick.length === 1 ? 'leads' : 'plays'} the ${table.cardName(card)}.`);
    proceed();
  }

  function playYours(id) {
    if (!active() || match.turn !== 'you') return;
    const result = R.play(match, 'you', id);
    if (!result.ok) {
      if (result.reason === 'must follow') {
        message = `You must follow ${suitWord(result.suit)}: you still hold one.`;
        announce(`You must follow ${suitName(result.suit)}: you still hold one.`);
        sound.play('refused');
        draw();
        table.refuse(id);
      }
      return;
    }
    sound.play('play');
    announce(`You play the ${table.cardName(result.card)}.`);
    proceed();
  }

  function collectTrick() {
    const result = R.collect(match);
    if (!result) return;
    sound.play(result.winner === 'you' ? 'trickWon' : 'trickLost');
    if (result.over) {
      finishMatch();
      return;
    }
    let note = '';
    if (result.newDeal) {
      note = `Deal ${match.deal}: trumps are ${suitWord(match.trump)}.`;
      sound.play('deal');
    }
    const gain = match.variant === 'tally' ? ` (${result.value} points)` : '';
    announce(`${result.winner === 'you' ? 'You take' : 'The computer takes'} the trick${gain}.`,
      scoreSentence(), result.newDeal ? `Deal ${match.deal}: trumps are ${suitName(match.trump)}.` : '',
      turnSentence());
    proceed(note);
  }

  function finishMatch() {
    const youWon = match.winner === 'you';
    totals = loadTotals(); // another window may have finished a match meanwhile
    totals[match.winner] += 1;
    saveTotals();
    message = ''; // the result panel says it
    shell.log(youWon ? 'match over: you win' : 'match over: computer wins');
    sound.play(youWon ? 'matchWon' : 'matchLost');
    draw();
    const unit = R.VARIANTS[match.variant].unit;
    announce(youWon ? 'You win the match!' : 'The computer wins the match.',
      `Final score ${match.points.you} to ${match.points.cpu} ${unit}.`);
    if (focusInPage()) document.querySelector('#result [data-action="new-game"]').focus();
  }

  // ---- panels and the keyboard ----
  // How to Play and About open over the table: the keyboard goes into them, and back to where it
  // was when they close. Scores sits beside the table and leaves the keyboard alone.
  let focusBeforePanel = null;
  function settlePanelFocus() {
    const open = opts.panel && document.getElementById(`${opts.panel}-panel`);
    if (open && (focusInPage() || focusBeforePanel)) {
      if (!focusBeforePanel) focusBeforePanel = table.handHasFocus() ? 'hand' : document.activeElement;
      open.querySelector('.close').focus();
    } else if (!open && focusBeforePanel) {
      const back = focusBeforePanel;
      focusBeforePanel = null;
      // Set only while the focus was in the page; the panel's own button may have lost it by now.
      if (back === 'hand') table.focusHand();
      else if (back.isConnected) back.focus();
    }
  }

  function closePanel() {
    if (opts.panel) opts.panel = null;
    else if (opts.showScores) opts.showScores = false;
    else return false;
    draw();
    settlePanelFocus();
    return true;
  }

  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    const el = document.activeElement;
    if ((event.key === 'Escape' && closePanel()) || table.moveInHand(event.key)) {
      event.preventDefault();
    } else if ((event.key === 'Enter' || event.key === ' ') && el && el.getAttribute('role') === 'button') {
      // A card is no <button> (a button's own look would change it); it answers the same keys.
      event.preventDefault();
      el.click();
    }
  });

  // ---- menu commands from the shell ----
  function toBool(value, current) {
    if (value === undefined) return !current; // a bare command toggles
    if (typeof value === 'string') return !['false', '0', 'off', 'no', ''].includes(value.toLowerCase());
    return Boolean(value);
  }
  const onOff = (on) => (on ? 'on' : 'off');

  const commands = {
    'new-game'() {
      startMatch();
      return 'a new match begins';
    },
    difficulty(value) {
      let level = Number(value);
      if (typeof value === 'string' && AI.LEVELS.includes(value)) level = AI.LEVELS.indexOf(value);
      if (!Number.isFinite(level)) return 'no level given';
      opts.level = Math.min(3, Math.max(0, Math.round(level)));
      return `the computer now plays at ${AI.LEVELS[opts.level]} level`;
    },
    sound(value) {
      opts.sound = toBool(value, opts.sound);
      sound.setEnabled(opts.sound);
      return `sound ${onOff(opts.sound)}`;
    },
    'animate-cards'(value) {
      opts.animate = toBool(value, opts.animate);
      return opts.animate ? 'cards glide into place' : 'cards jump straight into place';
    },
    'keep-sorted'(value) {
      opts.sorted = toBool(value, opts.sorted);
      return opts.sorted ? 'your hand is kept sorted by suit and rank' : 'your hand stays in the order drawn';
    },
    'auto-coup'(value) {
      opts.autoPlay = toBool(value, opts.autoPlay);
      return opts.autoPlay ? 'a card you are forced to play is played for you' : 'you play forced cards yourself';
    },
    'gin-rummy'(value) {
      opts.tally = toBool(value, opts.tally);
      const rule = opts.tally ? 'tally scoring (first to 100 points)' : 'standard scoring (first to 10 tricks)';
      return active() ? `${rule} from the next match` : rule;
    },
    'show-scores'(value) {
      opts.showScores = typeof value === 'boolean' ? value : !opts.showScores;
      return opts.showScores ? 'scores shown' : 'scores hidden';
    },
    'show-card-counts'(value) {
      opts.showCounts = typeof value === 'boolean' ? value : !opts.showCounts;
      return opts.showCounts ? 'card counts shown' : 'card counts hidden';
    },
    help() {
      opts.panel = opts.panel === 'help' ? null : 'help';
      return opts.panel ? 'how to play' : 'help closed';
    },
    about() {
      opts.panel = opts.panel === 'about' ? null : 'about';
      return opts.panel ? 'about Quillmere' : 'about closed';
    },
  };

  function onMenuCommand(args) {
    shell.log('menu-command ' + JSON.stringify(args));
    const list = Array.isArray(args) ? args : [args];
    const [name, value] = list;
    if (!Object.prototype.hasOwnProperty.call(commands, name)) return; // logged, nothing else
    const words = list.map((v) => (typeof v === 'string' ? v : JSON.stringify(v))).join(' ');
    const effect = commands[name](value);
    status = `Menu: ${words} — ${effect}`;
    // Restart the flow after a new match or a change to forced-card play; otherwise just redraw.
    if (name === 'new-game' || (name === 'auto-coup' && active() && match.turn === 'you')) proceed();
    else draw();
    if (name === 'new-game') focusYourHand();
    if (name === 'help' || name === 'about') settlePanelFocus();
  }

  // ---- clicks on the table ----
  document.getElementById('table').addEventListener('click', (event) => {
    const actionEl = event.target.closest('[data-action], #new-game');
    if (actionEl) {
      const action = actionEl.id === 'new-game' ? 'new-game' : actionEl.dataset.action;
      if (action === 'new-game') {
        startMatch();
        proceed();
        focusYourHand();
      } else if (action === 'close') {
        if (actionEl.closest('#scores-panel')) opts.showScores = false;
        else opts.panel = null;
        draw();
        settlePanelFocus();
      }
      return;
    }
    const cardEl = event.target.closest('#you-hand .card');
    if (cardEl) playYours(cardEl.dataset.card);
  });

  shell.on('check-game-active', () => shell.post('game-active-response', active()));
  shell.on('menu-command', onMenuCommand);

  draw();
  shell.log('ready');
})(window);
