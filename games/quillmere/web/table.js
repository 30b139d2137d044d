// Drawing the table. It reads the match and the options and redraws the DOM;
// cards keep their data-card key across redraws, so a moved card can glide from
// where it was to where it now is.
(function (root) {
  'use strict';
  const R = root.Quillmere.rules;
  const $ = (id) => document.getElementById(id);
  const SUIT_ORDER = { S: 0, H: 1, C: 2, D: 3 }; // alternating colours read best

  // Suit shapes are pictures of what the text beside them already says: a screen reader skips them.
  // Each is a mask of one small picture the style sheet holds (.shape-S and so on), painted in the
  // card's colour. (An SVG <use> of a shared symbol draws the same, but a card holds three, and
  // the engine keeps memory for each one that ever moved after its card is gone.)
  const suitShape = (suit, cls = 'suit') => `<span class="${cls} shape-${suit}" aria-hidden="true"></span>`;
  const suitInline = (suit) => `${suitShape(suit, 'suit inline-suit')}`;
  // As the face shows it, and as a screen reader reads it ("7 of hearts").
  const cardName = (card) => `${card.rank} of ${R.SUIT_NAMES[card.suit]}`;

  // `attrs` adds raw attributes, such as where a newly shown card should come from; `a11y` says
  // what the card is to a screen reader (a picture unless told otherwise).
  function faceHTML(card, extra = '', attrs = '', a11y = `role="img" aria-label="${cardName(card)}"`) {
    const colour = R.isRed(card) ? 'red' : 'black';
    const corner = `<b>${card.rank}</b>${suitShape(card.suit)}`;
    const key = card.id ? ` data-card="${card.id}"` : '';
    return `<div class="card ${colour} ${extra}"${key}${attrs} ${a11y}>` +
      `<div class="corner top">${corner}</div>` +
      `<div class="centre"><b>${card.rank}</b>${suitShape(card.suit)}</div>` +
      `<div class="corner bottom">${corner}</div></div>`;
  }
  const backHTML = (key, from = '') =>
    `<div class="card back"${key ? ` data-card="${key}"` : ''}${from ? ` data-from="${from}"` : ''} aria-hidden="true"></div>`;

  function sortHand(hand, trump) {
    // Trumps go to the right, everything else by suit then rank.
    const order = (c) => (c.suit === trump ? 10 : SUIT_ORDER[c.suit]) * 100 + c.rank;
    return hand.slice().sort((a, b) => order(a) - order(b));
  }

  // ---- moving cards smoothly ----
  function snapshot() {
    const rects = new Map();
    for (const el of document.querySelectorAll('#table [data-card]')) {
      rects.set(el.dataset.card, el.getBoundingClientRect());
    }
    return {
      rects,
      origins: { stock: $('stock').getBoundingClientRect(), cpu: $('cpu-hand').getBoundingClientRect() },
    };
  }

  // A cubic Bézier easing, as CSS defines it: x is the time, y the progress.
  function cubicBezier(x1, y1, x2, y2) {
    const at = (a, b, t) => 3 * a * t * (1 - t) * (1 - t) + 3 * b * t * t * (1 - t) + t * t * t;
    return (x) => {
      let low = 0, high = 1, t = x;
      for (let i = 0; i < 20; i++) {
        t = (low + high) / 2;
        if (at(x1, x2, t) < x) low = t; else high = t;
      }
      return at(y1, y2, t);
    };
  }

  // Cards glide by a transform set on each frame: nothing of a glide outlives it (no animation
  // object to finish, cancel or collect), and a page that stops painting mid-flight still ends
  // every card at its place through the settle timer. The table draws its cards anew on every
  // move, so whatever a glide left behind would add up over an evening's play.
  const GLIDE = { duration: 360, easing: cubicBezier(0.2, 0.7, 0.3, 1) };
  let gliding = []; // { el, dx, dy, scale }
  let glideStart = 0;
  let glideFrame = 0;
  let settleTimer = 0;

  function place(card, progress) {
    const left = 1 - progress;
    card.el.style.transform = left > 0
      ? `translate(${card.dx * left}px, ${card.dy * left}px) scale(${1 + (card.scale - 1) * left})`
      : '';
  }

  function endGlide() {
    cancelAnimationFrame(glideFrame);
    clearTimeout(settleTimer);
    for (const card of gliding) place(card, 1);
    gliding = [];
  }

  function glideStep(now) {
    const time = Math.min(1, Math.max(0, (now - glideStart) / GLIDE.duration));
    for (const card of gliding) place(card, GLIDE.easing(time));
    if (time < 1) glideFrame = requestAnimationFrame(glideStep);
    else endGlide();
  }

  function glide(before) {
    endGlide();
    for (const el of document.querySelectorAll('#table [data-card]')) {
      const known = before.rects.get(el.dataset.card);
      const from = known || before.origins[el.dataset.from];
      if (!from || !from.width) continue;
      const to = el.getBoundingClientRect();
      if (!to.width) continue;
      const dx = from.left + from.width / 2 - (to.left + to.width / 2);
      const dy = from.top + from.height / 2 - (to.top + to.height / 2);
      // Only a card seen before has a size to shrink or grow from.
      const scale = known ? Math.min(2, Math.max(0.4, from.width / to.width)) : 1;
      if (Math.abs(dx) < 1 && Math.abs(dy) < 1 && Math.abs(scale - 1) < 0.02) continue;
      const card = { el, dx, dy, scale };
      place(card, 0);
      gliding.push(card);
    }
    if (!gliding.length) return;
    glideStart = performance.now();
    glideFrame = requestAnimationFrame(glideStep);
    // If the page stops painting mid-flight (hidden window, snapshot), cards must
    // still end up where they belong rather than hang at their starting point.
    settleTimer = setTimeout(endGlide, GLIDE.duration + 150);
  }

  const hideFromReaders = (el, hidden) =>
    (hidden ? el.setAttribute('aria-hidden', 'true') : el.removeAttribute('aria-hidden'));

  // ---- the keyboard in your hand ----
  // The hand is one stop for Tab: the card last moved to (or the first you can play) takes it,
  // and the arrow keys move between the cards.
  let currentCard = null;
  const handCards = () => Array.from(document.querySelectorAll('#you-hand .card'));
  const handHasFocus = () => $('you-hand').contains(document.activeElement);

  function focusCard(el) {
    if (!el) return;
    for (const card of handCards()) card.tabIndex = card === el ? 0 : -1;
    currentCard = el.dataset.card;
    el.focus();
  }

  // Where the focus goes when you come to your hand from elsewhere: the card you were on, else
  // the first one you can play, else the first one.
  function focusHand() {
    const cards = handCards();
    const target = cards.find((c) => c.dataset.card === currentCard) ||
      cards.find((c) => c.classList.contains('playable')) || cards[0];
    if (target) focusCard(target);
    else $('you-hand').focus();
  }

  function moveInHand(key) {
    const cards = handCards();
    const at = cards.indexOf(document.activeElement);
    if (at < 0) return false;
    const to = { ArrowLeft: at - 1, ArrowUp: at - 1, ArrowRight: at + 1, ArrowDown: at + 1,
      Home: 0, End: cards.length - 1 }[key];
    if (to === undefined) return false;
    focusCard(cards[Math.max(0, Math.min(cards.length - 1, to))]);
    return true;
  }

  function handCardLabel(card, view, legal, trump) {
    const parts = [cardName(card)];
    if (card.suit === trump) parts.push('trump');
    if (view.yourTurn) parts.push(legal.has(card.id) ? 'playable' : 'not playable');
    return parts.join(', ');
  }

  // ---- the parts of the table ----
  function drawHands(match, view) {
    const you = $('you-hand');
    const cpu = $('cpu-hand');
    // Between matches there are no hands, and nothing for a screen reader to name.
    hideFromReaders(you, !match);
    hideFromReaders(cpu, !match);
    if (!match) {
      you.innerHTML = '';
      cpu.innerHTML = '';
      cpu.removeAttribute('aria-label');
      return;
    }
    const legal = new Set(view.yourTurn ? R.legalMoves(match, 'you').map((c) => c.id) : []);
    const hand = view.sorted ? sortHand(match.hands.you, match.trump) : match.hands.you;
    // The card that takes Tab: the current one while you hold it, else the one now at its place.
    const before = handCards().map((c) => c.dataset.card);
    let stop = hand.find((c) => c.id === currentCard);
    if (!stop && hand.length) {
      const at = before.indexOf(currentCard);
      stop = at >= 0 ? hand[Math.min(at, hand.length - 1)] : hand.find((c) => legal.has(c.id)) || hand[0];
    }
    you.innerHTML = hand.map((c) => {
      const cls = !view.yourTurn ? '' : legal.has(c.id) ? 'playable' : 'muted';
      const a11y = `role="button" tabindex="${c === stop ? 0 : -1}" ` +
        `aria-label="${handCardLabel(c, view, legal, match.trump)}"`;
      return faceHTML(c, cls, ' data-from="stock"', a11y);
    }).join('');
    if (stop) currentCard = stop.id;
    const n = match.hands.cpu.length;
    cpu.setAttribute('aria-label', `Computer's hand: ${n} card${n === 1 ? '' : 's'}`);
    cpu.innerHTML = match.hands.cpu.map((_, i) => backHTML(`cpu-${i}`, 'stock')).join('');
  }

  function drawMiddle(match) {
    const stock = $('stock');
    const trick = $('trick');
    const trumpArea = $('trump-area');
    hideFromReaders(stock, !match);
    if (!match) {
      stock.innerHTML = '';
      stock.removeAttribute('aria-label');
      trick.innerHTML = '';
      trumpArea.innerHTML = '';
      return;
    }
    const left = match.stock.length;
    stock.setAttribute('aria-label', left
      ? `Stock: ${left} card${left === 1 ? '' : 's'}, the ${cardName(match.trumpCard)} face up at the bottom`
      : 'Stock: empty');
    let pile = '';
    if (match.stock.length >= 1) pile += faceHTML(match.trumpCard, 'trump-card');
    const backs = Math.min(3, Math.ceil((match.stock.length - 1) / 6));
    for (let i = 0; i < backs; i++) pile += backHTML('');
    stock.innerHTML = pile;

    const complete = match.trick.length === 2;
    const winner = complete ? R.trickWinner(match) : null;
    trick.innerHTML = match.trick.map((p) => {
      const cls = `from-${p.who}${p.who === winner ? ' winner' : ''}`;
      const label = `${cardName(p.card)}, played by ${p.who === 'you' ? 'you' : 'the computer'}` +
        (p.who === winner ? ', takes the trick' : '');
      return faceHTML(p.card, cls, p.who === 'cpu' ? ' data-from="cpu"' : '', `role="img" aria-label="${label}"`);
    }).join('');

    const colour = R.isRed({ suit: match.trump }) ? 'red' : '';
    trumpArea.innerHTML = `<div class="badge ${colour}">${suitShape(match.trump)}</div>` +
      `<div>Trumps: ${R.SUIT_NAMES[match.trump]}</div>`;
  }

  function drawPiles(match) {
    for (const who of ['you', 'cpu']) {
      const pile = $(`${who}-pile`);
      const label = $(`${who}-pile-label`);
      if (!match) { pile.innerHTML = ''; label.textContent = ''; continue; }
      // Only the latest trick is kept as elements, so it can glide onto the pile.
      pile.innerHTML = match.taken[who].slice(-2).map((c) => backHTML(c.id)).join('');
      const n = match.tricksTaken[who];
      label.textContent = `${n} trick${n === 1 ? '' : 's'} this deal`;
    }
  }

  function drawHeader(match, view) {
    $('dealinfo').innerHTML = match
      ? `Deal ${match.deal} · Trumps ${suitInline(match.trump)} ${R.SUIT_NAMES[match.trump]}`
      : 'No match in progress';
    const variant = R.VARIANTS[match ? match.variant : view.nextVariant];
    const pts = match ? match.points : { you: 0, cpu: 0 };
    $('scoreline').innerHTML = `You <b>${pts.you}</b> · Computer <b>${pts.cpu}</b>` +
      ` <span class="dim">· first to ${variant.target} ${variant.unit}</span>`;
    $('cpu-count').textContent = match ? `${match.hands.cpu.length} cards` : '';
    $('you-count').textContent = match ? `${match.hands.you.length} cards` : '';
    $('stock-count').textContent = match ? `${match.stock.length} in stock` : '';
  }

  function drawOverlays(match, view) {
    $('welcome').hidden = Boolean(match);
    const over = Boolean(match && match.phase === 'over');
    $('result').hidden = !over;
    if (over) {
      const youWon = match.winner === 'you';
      $('result-title').textContent = youWon ? 'You win the match!' : 'The computer wins the match.';
      const unit = R.VARIANTS[match.variant].unit;
      $('result-detail').textContent = `Final score ${match.points.you} – ${match.points.cpu} ${unit}.`;
    }
    $('message').innerHTML = view.message || '';
    $('status').textContent = view.status || '';
  }

  function drawLegend(view) {
    const item = (label, on) => `<span class="${on ? 'on' : 'off'}">${label}</span>`;
    $('legend').innerHTML = [
      `<span class="on">Computer: ${view.levelName}</span>`,
      item('Sound', view.sound),
      item('Animate cards', view.animate),
      item('Keep sorted', view.sorted),
      item('Auto-play forced', view.autoPlay),
      item(`Tally scoring${view.tallyPending ? ' (next match)' : ''}`, view.tally),
    ].join('');
  }

  function drawPanels(match, view) {
    $('scores-panel').hidden = !view.showScores;
    $('help-panel').hidden = view.panel !== 'help';
    $('about-panel').hidden = view.panel !== 'about';
    if (!view.showScores) return;
    const row = (a, b) => `<tr><td>${a}</td><td>${b}</td></tr>`;
    const rows = [];
    if (match) {
      const unit = R.VARIANTS[match.variant].unit;
      rows.push(row('This match (you – computer)', `${match.points.you} – ${match.points.cpu}`));
      rows.push(row('Playing to', `${match.target} ${unit}`));
      rows.push(row(`Tricks in deal ${match.deal}`, `${match.tricksTaken.you} – ${match.tricksTaken.cpu}`));
    } else {
      rows.push(row('This match', 'not started'));
    }
    rows.push(row('Matches won by you', view.totals.you));
    rows.push(row('Matches won by the computer', view.totals.cpu));
    $('scores-body').innerHTML = `<table>${rows.join('')}</table>`;
  }

  function drawFan() {
    const fan = document.querySelector('#welcome .fan');
    if (!fan || fan.childElementCount) return;
    const cards = [{ suit: 'S', rank: 9 }, { suit: 'H', rank: 7 }, { suit: 'C', rank: 5 }, { suit: 'D', rank: 3 }];
    fan.innerHTML = cards.map((c, i) => faceHTML(c, '', ` style="rotate:${(i - 1.5) * 14}deg"`)).join('');
  }

  function render(match, view) {
    document.body.classList.toggle('animate', view.animate);
    document.body.classList.toggle('show-counts', view.showCounts);
    const before = view.animate ? snapshot() : null;
    // The hand is drawn anew; the keyboard stays in it, on the same card or the one in its place.
    const keepFocus = handHasFocus();
    drawHands(match, view);
    if (keepFocus) focusHand();
    drawMiddle(match);
    drawPiles(match);
    drawHeader(match, view);
    drawOverlays(match, view);
    drawLegend(view);
    drawPanels(match, view);
    drawFan();
    if (before) glide(before);
  }

  function refuse(cardId) {
    const el = document.querySelector(`#you-hand [data-card="${cardId}"]`);
    if (!el) return;
    el.classList.remove('refused');
    void el.offsetWidth; // restart the shake if it is already running
    el.classList.add('refused');
  }

  root.Quillmere = Object.assign(root.Quillmere || {}, {
    table: { render, refuse, suitInline, cardName, focusHand, handHasFocus, moveInHand },
  });
})(typeof window !== 'undefined' ? window : globalThis);
