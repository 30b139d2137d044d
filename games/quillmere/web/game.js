// Rules of Quillmere, kept free of any DOM so they can be exercised on their own.
//
// 36 cards: four suits, ranks 1 to 9. Each deal gives six cards to each side and
// turns up the bottom card of the stock: its suit is trumps. The leader plays any
// card; the other side must follow suit if it can, otherwise it may play anything.
// The higher trump wins, else the higher card of the suit led. The winner of a
// trick scores it, draws first from the stock (the loser draws second) and leads
// the next trick. Deals follow one another until a side reaches the target.
(function (root) {
  'use strict';

  const SUITS = ['S', 'H', 'C', 'D'];
  const SUIT_NAMES = { S: 'spades', H: 'hearts', C: 'clubs', D: 'diamonds' };
  const MAX_RANK = 9;
  const HAND_SIZE = 6;
  // The standard game counts tricks; the tally variant counts the pips captured.
  const VARIANTS = {
    standard: { name: 'Standard', target: 10, unit: 'tricks' },
    tally: { name: 'Tally', target: 100, unit: 'points' },
  };

  const other = (who) => (who === 'you' ? 'cpu' : 'you');
  const isRed = (card) => card.suit === 'H' || card.suit === 'D';

  function makeDeck() {
    const deck = [];
    for (const suit of SUITS) {
      for (let rank = 1; rank <= MAX_RANK; rank++) deck.push({ id: suit + rank, suit, rank });
    }
    return deck;
  }

  function shuffle(cards, rng) {
    for (let i = cards.length - 1; i > 0; i--) {
      const j = Math.floor(rng() * (i + 1));
      [cards[i], cards[j]] = [cards[j], cards[i]];
    }
    return cards;
  }

  // Does `card`, played second, take the trick led with `led`?
  function beats(card, led, trump) {
    if (card.suit === led.suit) return card.rank > led.rank;
    return card.suit === trump;
  }

  function trickValue(variant, cards) {
    return variant === 'tally' ? cards.reduce((sum, c) => sum + c.rank, 0) : 1;
  }

  function newMatch({ variant = 'standard', rng = Math.random, firstLeader = 'you' } = {}) {
    const rules = VARIANTS[variant] ? variant : 'standard';
    const state = {
      phase: 'play', // 'play' while the match runs, 'over' once a side has won
      variant: rules,
      target: VARIANTS[rules].target,
      rng,
      points: { you: 0, cpu: 0 },
      deal: 0,
      winner: null,
      lastTrick: null,
    };
    startDeal(state, firstLeader);
    return state;
  }

  function startDeal(state, leader) {
    const deck = shuffle(makeDeck(), state.rng);
    state.deal += 1;
    state.dealLeader = leader;
    state.hands = { you: deck.splice(-HAND_SIZE), cpu: deck.splice(-HAND_SIZE) };
    // The stock is drawn from its end; its first card lies face up underneath
    // and is the last one drawn.
    state.stock = deck;
    state.trumpCard = deck[0];
    state.trump = deck[0].suit;
    state.played = [];
    state.trick = [];
    state.leader = leader;
    state.turn = leader;
    state.tricksTaken = { you: 0, cpu: 0 };
    state.taken = { you: [], cpu: [] };
  }

  function legalMoves(state, who) {
    if (state.phase !== 'play' || state.turn !== who) return [];
    const hand = state.hands[who];
    if (state.trick.length === 1) {
      const led = state.trick[0].card.suit;
      const follow = hand.filter((c) => c.suit === led);
      if (follow.length) return follow;
    }
    return hand.slice();
  }

  // Plays a card; once both cards are down the trick waits for collect(), so the
  // table can show it for a moment.
  function play(state, who, cardId) {
    if (state.phase !== 'play') return { ok: false, reason: 'no match' };
    if (state.turn !== who) return { ok: false, reason: 'not your turn' };
    const hand = state.hands[who];
    const index = hand.findIndex((c) => c.id === cardId);
    if (index < 0) return { ok: false, reason: 'no such card' };
    const card = hand[index];
    if (!legalMoves(state, who).includes(card)) {
      return { ok: false, reason: 'must follow', suit: state.trick[0].card.suit };
    }
    hand.splice(index, 1);
    state.trick.push({ who, card });
    state.played.push(card);
    state.turn = state.trick.length === 2 ? null : other(who);
    return { ok: true, card };
  }

  function trickWinner(state) {
    const [lead, reply] = state.trick;
    return beats(reply.card, lead.card, state.trump) ? reply.who : lead.who;
  }

  function collect(state) {
    if (state.phase !== 'play' || state.trick.length !== 2) return null;
    const winner = trickWinner(state);
    const cards = state.trick.map((p) => p.card);
    const value = trickValue(state.variant, cards);
    state.points[winner] += value;
    state.tricksTaken[winner] += 1;
    state.taken[winner].push(...cards);
    state.lastTrick = { plays: state.trick, winner, value };
    state.trick = [];
    for (const who of [winner, other(winner)]) {
      if (state.stock.length) state.hands[who].push(state.stock.pop());
    }
    state.leader = winner;
    state.turn = winner;
    const result = { winner, value, over: false, newDeal: false };
    if (state.points[winner] >= state.target) {
      state.phase = 'over';
      state.winner = winner;
      state.turn = null;
      result.over = true;
    } else if (!state.hands.you.length && !state.hands.cpu.length) {
      startDeal(state, other(state.dealLeader));
      result.newDeal = true;
    }
    return result;
  }

  const api = {
    SUITS, SUIT_NAMES, MAX_RANK, HAND_SIZE, VARIANTS,
    other, isRed, makeDeck, beats, trickValue,
    newMatch, legalMoves, play, collect, trickWinner,
  };
  root.Quillmere = Object.assign(root.Quillmere || {}, { rules: api });
})(typeof window !== 'undefined' ? window : globalThis);
