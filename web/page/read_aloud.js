// Reads the question aloud on the player's request: the 듣기 button on the question screen
// (or the L key, which the game does not use) speaks the story, then the answers in the order
// they stand on the screen, through the browser's speech synthesis in Korean. A second
// press, an answer or anything that changes the screen stops it. The rate (slow or normal)
// is kept in the browser. Without a Korean voice the controls are never shown.
'use strict';

(function () {
  const LANGUAGE = 'ko-KR';
  const RATE_KEY = 'nubello.readAloudRate';
  // The rates offered, by the value of each rate button; the first is the default, since
  // a slower voice is easier to follow for older listeners.
  const RATES = ['0.7', '1'];
  const TEXTS = { read: '듣기', stop: '멈추기' };

  const byId = (id) => document.getElementById(id);
  const ui = {
    box: byId('read-aloud'),
    button: byId('read-aloud-button'),
    label: byId('read-aloud-label'),
    rates: [...document.querySelectorAll('#read-aloud-rate button[data-rate]')],
  };
  if (!ui.box || !ui.button) return;

  // The question now shown: its texts in reading order, and a key that changes whenever the
  // screen does. Empty when no question is waiting for an answer.
  let question = { key: '', texts: [] };
  // The utterances of the reading in progress; empty when nothing is being read.
  let reading = [];

  function synthesis() {
    const speech = window.speechSynthesis;
    return speech && typeof speech.speak === 'function' && typeof window.SpeechSynthesisUtterance === 'function'
      ? speech : null;
  }

  // The device's Korean voice, preferring one on the device itself and its default one.
  function koreanVoice() {
    const speech = synthesis();
    if (!speech) return null;
    let voices;
    try {
      voices = speech.getVoices() || [];
    } catch (error) {
      return null;
    }
    const korean = [...voices].filter((voice) =>
      typeof voice.lang === 'string' && voice.lang.replace('_', '-').toLowerCase().startsWith('ko'));
    const score = (voice) => (voice.localService ? 2 : 0) + (voice.default ? 1 : 0);
    korean.sort((a, b) => score(b) - score(a));
    return korean[0] || null;
  }

  function storedRate() {
    try {
      const value = window.localStorage.getItem(RATE_KEY);
      if (RATES.includes(value)) return value;
    } catch (error) {
      // Storage refused (private browsing, blocked): the default rate serves.
    }
    return RATES[0];
  }

  function showRate(rate) {
    for (const button of ui.rates) button.setAttribute('aria-pressed', String(button.dataset.rate === rate));
  }

  function chooseRate(rate) {
    if (!RATES.includes(rate)) return;
    try {
      window.localStorage.setItem(RATE_KEY, rate);
    } catch (error) {
      // Not kept beyond this visit; it still applies now.
    }
    showRate(rate);
  }

  function showSpeaking(speaking) {
    ui.button.classList.toggle('speaking', speaking);
    ui.label.textContent = speaking ? TEXTS.stop : TEXTS.read;
  }

  function stop() {
    if (reading.length === 0) return;
    reading = [];
    showSpeaking(false);
    const speech = synthesis();
    if (speech) {
      try {
        speech.cancel();
      } catch (error) {
        // Nothing more can be done about a voice that will not stop.
      }
    }
  }

  // Queues the story and the answers, each as its own utterance so the voice pauses
  // between them; the reading ends with the last one (or any failure).
  function read() {
    const speech = synthesis();
    const voice = koreanVoice();
    if (!speech || !voice || question.texts.length === 0) return;
    const rate = Number(storedRate());
    try {
      speech.cancel();
    } catch (error) {
      // A voice that cannot be cleared first may still speak.
    }
    const utterances = question.texts.map((text) => {
      const utterance = new window.SpeechSynthesisUtterance(text);
      utterance.lang = LANGUAGE;
      utterance.voice = voice;
      utterance.rate = rate;
      return utterance;
    });
    const finished = (event) => {
      if (reading === utterances && (event.type === 'error' || event.target === utterances[utterances.length - 1])) {
        reading = [];
        showSpeaking(false);
      }
    };
    for (const utterance of utterances) {
      utterance.addEventListener('end', finished);
      utterance.addEventListener('error', finished);
    }
    reading = utterances;
    showSpeaking(true);
    try {
      for (const utterance of utterances) speech.speak(utterance);
    } catch (error) {
      stop();
    }
  }

  function toggle() {
    if (reading.length > 0) stop();
    else read();
  }

  // The question screen's texts, top to bottom and left to right: the story on its board
  // above, then the answers below it.
  function questionOf(state) {
    const blocks = Array.isArray(state.contentBlocks) ? state.contentBlocks : [];
    const waiting = state.hudVisible === true && state.menuVisible !== true && state.modalVisible !== true &&
      !state.toastText && blocks.length > 0;
    if (!waiting) return { key: '', texts: [] };
    const placed = blocks.filter((block) => block && typeof block.text === 'string' && block.text.trim() !== '')
      .map((block) => ({ x: Number(block.x) || 0, y: Number(block.y) || 0, text: block.text }));
    placed.sort((a, b) => a.y - b.y || a.x - b.x);
    const texts = placed.map((block) => block.text);
    return { key: JSON.stringify(texts), texts };
  }

  // Shows the controls only on a question and only with a Korean voice; the keyboard focus
  // leaves them for the game when they go.
  function showControls() {
    const hidden = question.texts.length === 0 || !koreanVoice();
    if (hidden && ui.box.contains(document.activeElement)) {
      const canvas = byId('canvas');
      if (canvas) canvas.focus({ preventScroll: true });
    }
    ui.box.hidden = hidden;
    if (hidden) stop();
  }

  function onState(event) {
    const state = event.detail;
    if (state === null || typeof state !== 'object') return;
    const next = questionOf(state);
    if (next.key !== question.key) stop();
    question = next;
    showControls();
  }

  // Keeps the keyboard focus where it was (on the game) when a control is pressed with the
  // mouse or a finger, so Space and Return go on choosing answers.
  function keepFocus(event) {
    event.preventDefault();
  }

  // The second click of a double-click (older hands often double-click a button) would stop
  // the reading the first one began: only a click of its own toggles.
  ui.button.addEventListener('click', (event) => {
    if (event.detail > 1) return;
    toggle();
  });
  ui.button.addEventListener('mousedown', keepFocus);
  for (const button of ui.rates) {
    button.addEventListener('click', () => chooseRate(button.dataset.rate));
    button.addEventListener('mousedown', keepFocus);
  }
  window.addEventListener('keydown', (event) => {
    if (event.code !== 'KeyL' || event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
    if (ui.box.hidden) return;
    event.preventDefault();
    toggle();
  }, true);
  document.addEventListener('nubello:state', onState);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) stop();
  });
  window.addEventListener('pagehide', stop);
  // Voices often arrive after the page has loaded; the controls follow them.
  const speech = synthesis();
  if (speech && typeof speech.addEventListener === 'function') {
    speech.addEventListener('voiceschanged', showControls);
  }
  showRate(storedRate());
})();
