// Table sounds, synthesised with Web Audio: the shell cannot stream media files
// from its own scheme, and a few short envelopes are all a card game needs.
(function (root) {
  'use strict';
  let enabled = true;
  let ctx = null;
  // The audio context is only made once the player has touched the page, so a
  // page that is merely opened (or driven by a script) never opens a device.
  let touched = false;
  const markTouched = () => {
    if (touched) return;
    touched = true;
    // Starting the device can hold the page for most of a second (where no sound server runs,
    // say). Started by the first touch itself, before the key or click is acted on, the wait
    // comes before the game's first sound: a quit asked for just after the first deal is still
    // answered within the shell's half second.
    const ac = audio();
    if (ac) tone(ac, 440, 0, 0.01, { volume: 0.0001 });
  };
  if (typeof window !== 'undefined' && window.addEventListener) {
    window.addEventListener('pointerdown', markTouched, { capture: true, passive: true });
    window.addEventListener('keydown', markTouched, { capture: true, passive: true });
  }

  function audio() {
    if (!enabled || !touched) return null;
    try {
      if (!ctx) {
        const Ctor = window.AudioContext || window.webkitAudioContext;
        if (!Ctor) return null;
        ctx = new Ctor();
      }
      if (ctx.state === 'suspended') ctx.resume().catch(() => {});
      return ctx;
    } catch (err) {
      return null;
    }
  }

  function tone(ac, freq, start, length, { type = 'sine', volume = 0.15, slideTo = 0 } = {}) {
    const t = ac.currentTime + start;
    const osc = ac.createOscillator();
    const gain = ac.createGain();
    osc.type = type;
    osc.frequency.setValueAtTime(freq, t);
    if (slideTo) osc.frequency.exponentialRampToValueAtTime(slideTo, t + length);
    gain.gain.setValueAtTime(0.0001, t);
    gain.gain.exponentialRampToValueAtTime(volume, t + 0.012);
    gain.gain.exponentialRampToValueAtTime(0.0001, t + length);
    osc.connect(gain).connect(ac.destination);
    osc.start(t);
    osc.stop(t + length + 0.02);
  }

  // A short filtered noise burst reads as a card landing on cloth.
  function snap(ac, start = 0, volume = 0.25) {
    const length = 0.07;
    const buffer = ac.createBuffer(1, Math.ceil(ac.sampleRate * length), ac.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) data[i] = (Math.random() * 2 - 1) * (1 - i / data.length) ** 3;
    const src = ac.createBufferSource();
    const filter = ac.createBiquadFilter();
    const gain = ac.createGain();
    src.buffer = buffer;
    filter.type = 'bandpass';
    filter.frequency.value = 2200;
    filter.Q.value = 0.8;
    gain.gain.value = volume;
    src.connect(filter).connect(gain).connect(ac.destination);
    src.start(ac.currentTime + start);
  }

  const effects = {
    play: (ac) => snap(ac),
    deal: (ac) => { for (let i = 0; i < 6; i++) snap(ac, i * 0.06, 0.18); },
    trickWon: (ac) => { tone(ac, 660, 0, 0.12); tone(ac, 880, 0.09, 0.18); },
    trickLost: (ac) => tone(ac, 330, 0, 0.22, { type: 'triangle', volume: 0.1, slideTo: 260 }),
    refused: (ac) => tone(ac, 180, 0, 0.12, { type: 'square', volume: 0.05 }),
    matchWon: (ac) => [523, 659, 784, 1047].forEach((f, i) => tone(ac, f, i * 0.12, 0.35, { volume: 0.12 })),
    matchLost: (ac) => [392, 330, 262].forEach((f, i) => tone(ac, f, i * 0.16, 0.4, { type: 'triangle', volume: 0.1 })),
  };

  function play(name) {
    const ac = audio();
    const effect = effects[name];
    if (!ac || !effect) return;
    try { effect(ac); } catch (err) { /* a missing node type must not stop the game */ }
  }

  function setEnabled(on) {
    enabled = Boolean(on);
    if (!enabled && ctx && ctx.state === 'running') ctx.suspend().catch(() => {});
  }

  root.Quillmere = Object.assign(root.Quillmere || {}, {
    sound: { play, setEnabled, get enabled() { return enabled; } },
  });
})(typeof window !== 'undefined' ? window : globalThis);
