// The computer player. It only uses what a player at the table knows: its own
// hand, the face-up trump card, the stock's size and every card played so far.
//
//   Moron     any legal card.
//   Basic     wins a trick when it cheaply can, but leads at random.
//   Advanced  wins cheaply, leads its highest plain card, and plays the last
//             six tricks perfectly once the stock is gone.
//   Expert    as Advanced at the end; before that it tries each card against
//             many guesses of the hidden cards and keeps the one that scores best.
(function (root) {
  'use strict';
  const R = root.Quillmere.rules;
  const LEVELS = ['Moron', 'Basic', 'Advanced', 'Expert'];
  const SAMPLES = 60;

  // What giving a card away costs: trumps are worth keeping.
  const cost = (card, trump) => card.rank + (card.suit === trump ? 10 : 0);
  const cheapest = (cards, trump) => cards.reduce((a, b) => (cost(b, trump) < cost(a, trump) ? b : a));
  const pick = (cards, rng) => cards[Math.floor(rng() * cards.length)];

  // Cards neither in this hand nor seen played; the face-up trump stays at the
  // bottom of the stock until the very last draw.
  function unseen(state, who) {
    const known = new Set([...state.hands[who], ...state.played].map((c) => c.id));
    if (state.stock.length) known.add(state.trumpCard.id);
    return R.makeDeck().filter((c) => !known.has(c.id));
  }

  function choose(state, who, level, rng = Math.random) {
    const legal = R.legalMoves(state, who);
    if (legal.length <= 1) return legal[0] || null;
    if (level <= 0) return pick(legal, rng);
    if (level === 1) return state.trick.length ? winCheaply(state, legal) : pick(legal, rng);
    if (state.stock.length === 0) {
      const solved = solveEndgame(state, who);
      if (solved) return solved;
    }
    if (level >= 3) return sample(state, who, legal, rng);
    return greedy(state, legal);
  }

  // Take the trick with the cheapest card that does it, or throw the cheapest card.
  function winCheaply(state, legal) {
    const led = state.trick[0].card;
    const winners = legal.filter((c) => R.beats(c, led, state.trump));
    return cheapest(winners.length ? winners : legal, state.trump);
  }

  // The other side must follow suit, so a high plain lead usually holds.
  function greedy(state, legal) {
    if (state.trick.length) return winCheaply(state, legal);
    const plain = legal.filter((c) => c.suit !== state.trump);
    return plain.length ? plain.reduce((a, b) => (b.rank > a.rank ? b : a)) : cheapest(legal, state.trump);
  }

  function copyState(s) {
    return {
      ...s,
      points: { ...s.points },
      hands: { you: s.hands.you.slice(), cpu: s.hands.cpu.slice() },
      stock: s.stock.slice(),
      played: s.played.slice(),
      trick: s.trick.slice(),
      tricksTaken: { ...s.tricksTaken },
      taken: { you: [], cpu: [] },
    };
  }

  function shuffled(cards, rng) {
    const a = cards.slice();
    for (let i = a.length - 1; i > 0; i--) {
      const j = Math.floor(rng() * (i + 1));
      [a[i], a[j]] = [a[j], a[i]];
    }
    return a;
  }

  // Deal the hidden cards out at random many times; for each guess, play every
  // candidate and finish the deal with greedy play on both sides. Every candidate
  // meets the same guesses, so luck cancels out in the comparison.
  function sample(state, who, legal, rng) {
    const opp = R.other(who);
    const hidden = unseen(state, who);
    const oppSize = state.hands[opp].length;
    const totals = legal.map(() => 0);
    for (let k = 0; k < SAMPLES; k++) {
      const guess = shuffled(hidden, rng);
      const base = copyState(state);
      base.rng = rng;
      base.hands[opp] = guess.slice(0, oppSize);
      base.stock = state.stock.length ? [state.trumpCard, ...guess.slice(oppSize)] : [];
      legal.forEach((card, i) => {
        const sim = copyState(base);
        const deal = sim.deal;
        R.play(sim, who, card.id);
        while (sim.phase === 'play' && sim.deal === deal) {
          if (sim.trick.length === 2) { R.collect(sim); continue; }
          const side = sim.turn;
          R.play(sim, side, greedy(sim, R.legalMoves(sim, side)).id);
        }
        totals[i] += (sim.points[who] - state.points[who]) - (sim.points[opp] - state.points[opp]);
      });
    }
    let best = 0;
    totals.forEach((v, i) => { if (v > totals[best]) best = i; });
    return legal[best];
  }

  // With the stock empty every card is accounted for, so the rest of the deal
  // can be searched exactly (alpha-beta over at most six tricks).
  function solveEndgame(state, who) {
    const trump = state.trump;
    const mine = state.hands[who].slice();
    const theirs = unseen(state, who);
    if (theirs.length !== state.hands[R.other(who)].length) return null;
    const value = (a, b) => R.trickValue(state.variant, [a, b]);
    const without = (hand, card) => hand.filter((c) => c !== card);
    const followable = (hand, suit) => {
      const same = hand.filter((c) => c.suit === suit);
      return same.length ? same : hand;
    };

    // Score for side 0 (this player) minus side 1 over the rest of the deal.
    function leadScore(h0, h1, leader, alpha, beta) {
      if (!h0.length && !h1.length) return 0;
      let best = leader === 0 ? -Infinity : Infinity;
      for (const c of leader === 0 ? h0 : h1) {
        const v = leader === 0
          ? replyScore(without(h0, c), h1, c, 0, alpha, beta)
          : replyScore(h0, without(h1, c), c, 1, alpha, beta);
        if (leader === 0) { best = Math.max(best, v); alpha = Math.max(alpha, best); }
        else { best = Math.min(best, v); beta = Math.min(beta, best); }
        if (alpha >= beta) break;
      }
      return best;
    }

    function replyScore(h0, h1, led, leader, alpha, beta) {
      const follower = 1 - leader;
      let best = follower === 0 ? -Infinity : Infinity;
      for (const c of followable(follower === 0 ? h0 : h1, led.suit)) {
        const winner = R.beats(c, led, trump) ? follower : leader;
        const gain = (winner === 0 ? 1 : -1) * value(led, c);
        const n0 = follower === 0 ? without(h0, c) : h0;
        const n1 = follower === 1 ? without(h1, c) : h1;
        const v = gain + leadScore(n0, n1, winner, alpha - gain, beta - gain);
        if (follower === 0) { best = Math.max(best, v); alpha = Math.max(alpha, best); }
        else { best = Math.min(best, v); beta = Math.min(beta, best); }
        if (alpha >= beta) break;
      }
      return best;
    }

    let choice = null;
    let bestScore = -Infinity;
    if (state.trick.length === 1) {
      const led = state.trick[0].card;
      for (const c of followable(mine, led.suit)) {
        const win = R.beats(c, led, trump);
        const gain = (win ? 1 : -1) * value(led, c);
        const v = gain + leadScore(without(mine, c), theirs, win ? 0 : 1, -Infinity, Infinity);
        if (v > bestScore) { bestScore = v; choice = c; }
      }
    } else {
      for (const c of mine) {
        const v = replyScore(without(mine, c), theirs, c, 0, -Infinity, Infinity);
        if (v > bestScore) { bestScore = v; choice = c; }
      }
    }
    return choice;
  }

  root.Quillmere = Object.assign(root.Quillmere || {}, { ai: { LEVELS, choose } });
})(typeof window !== 'undefined' ? window : globalThis);
