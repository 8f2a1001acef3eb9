// The page as an adversary: a game interface whose methods throw or hand back values of
// every kind, an interface that is replaced by junk, actions sent in every state where they
// do not apply, and canvas metrics that cannot be used. The game keeps running, only the
// actions of its state take effect, and a finger press lands under the finger or nowhere.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// Runs in the page: puts a recording interface in front of the page's own. It counts the
// program's calls, hands out queued values first (one per call of consumeAction, so one per
// frame), records every state handed over from now on as a short screen name, and can be
// told to throw after doing its work or be replaced by something that is no interface at all.
function installAdversary() {
  const real = window.__quarnGameUi;
  const fail = () => { throw new Error('the page failed'); };
  // Values a careless or hostile page might return from consumeAction, built afresh on each
  // use. None of them is an action name.
  const VALUES = {
    '@throw': fail,
    '@throw-text': () => { throw 'start'; },
    '@number': () => 42,
    '@negative': () => -1,
    '@fraction': () => 0.5,
    '@zero': () => 0,
    '@nan': () => NaN,
    '@infinity': () => Infinity,
    '@-infinity': () => -Infinity,
    '@max': () => Number.MAX_VALUE,
    '@true': () => true,
    '@false': () => false,
    '@null': () => null,
    '@undefined': () => undefined,
    '@object': () => ({ action: 'start' }),
    '@array': () => [],
    '@symbol': () => Symbol('start'),
    '@bigint': () => 10n ** 30n,
    '@function': () => function start() {},
    '@promise': () => Promise.resolve('start'),
    '@to-string-throws': () => ({ toString: fail }),
    '@proxy-throws': () => new Proxy({}, { get: fail }),
    '@long': () => 'x'.repeat(64 << 20),
    '@long-action': () => 'start'.repeat(1 << 20),
    '@long-korean': () => '시작'.repeat(4 << 20),
    '@lone-surrogate': () => '\ud800',
    '@nul-inside': () => 'start\u0000',
  };
  // What stands in window.__quarnGameUi while the interface is "replaced".
  const JUNK = {
    number: () => 7,
    text: () => 'start',
    null: () => null,
    function: () => () => 'start',
    'proxy that throws': () => new Proxy({}, { get: fail, has: fail, ownKeys: fail }),
    'methods that are not functions': () => ({ consumeAction: 'start', setState: 1, focusCanvas: null }),
    'methods behind getters that throw': () => ({
      get consumeAction() { return fail(); },
      get setState() { return fail(); },
      get focusCanvas() { return fail(); },
    }),
  };
  const record = {
    calls: 0, stateCalls: 0, focusCalls: 0, junkReads: 0, queue: [], screens: [],
    onFeedback: [], throwing: false,
  };
  const screenOf = (state) => {
    if (state.menuVisible) return 'menu';
    if (state.modalVisible) return `dialog ${state.modalKicker}`;
    if (state.hudVisible) return `${state.leftLines.join(' ')}${state.toastText ? ' feedback' : ''}`;
    return 'nothing';
  };
  const wrapper = {
    consumeAction() {
      record.calls += 1;
      if (record.queue.length > 0) {
        const item = record.queue.shift();
        return item in VALUES ? VALUES[item]() : item;
      }
      return real.consumeAction();
    },
    setState(text) {
      record.stateCalls += 1;
      const screen = screenOf(JSON.parse(text));
      if (screen !== record.screens[record.screens.length - 1]) {
        record.screens.push(screen);
        // Armed values go out from the very next frame, while the message counts down.
        if (screen.endsWith(' feedback')) record.queue.push(...record.onFeedback);
      }
      real.setState(text);
      if (record.throwing) fail();
      return { huge: 'x'.repeat(1 << 20) };
    },
    focusCanvas() {
      record.focusCalls += 1;
      real.focusCanvas();
      if (record.throwing) fail();
      return Symbol('ignored');
    },
  };
  const putInterface = (value) => Object.defineProperty(window, '__quarnGameUi', {
    configurable: true, writable: true, enumerable: true, value,
  });
  window.__adversary = {
    record,
    valueNames: Object.keys(VALUES),
    junkNames: Object.keys(JUNK),
    // Replaces the interface by junk, read through a counting accessor so that the test
    // sees the program still asking for it every frame.
    replace(name) {
      const junk = JUNK[name]();
      Object.defineProperty(window, '__quarnGameUi', {
        configurable: true,
        get() { record.junkReads += 1; return junk; },
      });
    },
    restore() { putInterface(wrapper); },
  };
  putInterface(wrapper);
}

// Names that are no action in any state, whatever their case, spacing or encoding.
const UNKNOWN_NAMES = ['', 'Start', 'START', ' start', 'start ', 'next\n', 'menu\u200b', 'quit',
  'restart', 'license', 'Guide', 'guide ', 'true', '1', 'constructor', '__proto__', 'toString', '시작',
  'startnext', 'menu'.repeat(1000)];
const ACTIONS = ['start', 'guide', 'next', 'menu'];
// The actions that apply, by screen kind; every other one must change nothing.
const APPLIES = {
  menu: ['start', 'guide'],
  question: [],
  feedback: [],
  'dialog ROUND CLEAR': ['next', 'menu'],
  'dialog COMPLETE': ['menu'],
  'dialog GUIDE': ['menu'],
};
const notApplying = (kind) => ACTIONS.filter((action) => !APPLIES[kind].includes(action));

async function adversary(page) {
  return page.evaluate(() => {
    const { record } = window.__adversary;
    return { ...record, queue: record.queue.length, onFeedback: record.onFeedback.length };
  });
}

// Hands `items` to the program, one per frame, and waits until all are taken and a few more
// frames have run, so that any effect has reached the page. Gives the screens recorded meanwhile.
async function feed(page, items) {
  const before = await page.evaluate((queued) => {
    const { record } = window.__adversary;
    record.queue.push(...queued);
    return { calls: record.calls, screens: record.screens.length };
  }, items);
  await page.waitForFunction(([calls, count]) => {
    const { record } = window.__adversary;
    return record.queue.length === 0 && record.calls >= calls + count + 3;
  }, [before.calls, items.length]);
  return page.evaluate((from) => window.__adversary.record.screens.slice(from), before.screens);
}

// Waits for `frames` more frames as counted by the program's calls of consumeAction.
async function waitFrames(page, frames) {
  const calls = await page.evaluate(() => window.__adversary.record.calls);
  await page.waitForFunction((target) => window.__adversary.record.calls >= target, calls + frames);
}

async function waitForScreen(page, screen) {
  await page.waitForFunction((want) => {
    const { screens } = window.__adversary.record;
    return screens[screens.length - 1] === want;
  }, screen);
}

const question = (level, number) => `단계 ${level} 문항 ${number} / 4`;

// Consecutive repeats dropped.
const collapse = (screens) => screens.filter((screen, index) => screen !== screens[index - 1]);

describe('a game interface that misbehaves', () => {
  test('methods that throw or hand back odd values change nothing, and the game plays on', async () => {
    const browser = await h.openContext();
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      await page.evaluate(installAdversary);
      const valueNames = await page.evaluate(() => window.__adversary.valueNames);

      // Long texts are refused before they are copied: the program's memory does not grow
      // by their size (tens of megabytes each).
      const memory = () => page.evaluate(() => window.Module.HEAP8.buffer.byteLength);
      const memoryBefore = await memory();
      assert.deepEqual(await feed(page, ['@long', '@long-action', '@long-korean']), []);
      const grown = (await memory()) - memoryBefore;
      assert.ok(grown < 16 << 20, `the program's memory grew by ${grown} bytes`);

      // On the start screen: every odd value, the actions that do not apply and unknown
      // names, first from a well-behaved interface, then from one whose methods also throw.
      const stateCalls = (await adversary(page)).stateCalls;
      const odd = [...valueNames, ...notApplying('menu'), ...UNKNOWN_NAMES];
      assert.deepEqual(await feed(page, odd), [], 'no value changed the start screen');
      await page.evaluate(() => { window.__adversary.record.throwing = true; });
      assert.deepEqual(await feed(page, odd), []);
      assert.equal((await adversary(page)).stateCalls, stateCalls, 'no new state was handed over');
      assert.equal((await h.shown(page)).menu, true);


      // The page's own start button still works through methods that throw after doing
      // their work: the state arrives, focus goes to the canvas, and the keys answer.
      await h.clickButton(page, '#start-button');
      await waitForScreen(page, question(1, 1));
      await page.keyboard.press('Space');
      await waitForScreen(page, `${question(1, 1)} feedback`);
      await waitForScreen(page, question(1, 2));
      const shown = await h.shown(page);
      assert.deepEqual(shown.leftLines, ['단계 1', '문항 2 / 4'], 'the page still shows each state');
      assert.equal(shown.focused, 'canvas');
      const record = await adversary(page);
      assert.ok(record.focusCalls >= 1, 'the program asked for the focus after the start action');
      assert.deepEqual(collapse(record.screens), [question(1, 1), `${question(1, 1)} feedback`,
        question(1, 2)]);
    } finally {
      await browser.close();
    }
  });

  test('with junk in place of the interface the game runs on, and picks up the page again', async () => {
    const browser = await h.openContext();
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      await page.evaluate(installAdversary);
      await h.startFromPage(page);
      const junkNames = await page.evaluate(() => window.__adversary.junkNames);
      let answered = 0;
      const now = () => question(Math.floor(answered / 4) + 1, (answered % 4) + 1);
      for (const name of junkNames) {
        // While the junk stands, a question is answered by key and its message runs out.
        const reads = (await adversary(page)).junkReads;
        await page.evaluate((junk) => window.__adversary.replace(junk), name);
        await page.keyboard.press('Space');
        answered += 1;
        await page.waitForFunction((target) => window.__adversary.record.junkReads >= target, reads + 400);
        await page.evaluate(() => window.__adversary.restore());
        // A state handed to junk is not handed again, so the page catches up at the next
        // change: Space once more, on the level's dialog or on the next question.
        if (answered % 4 === 0) {
          await page.keyboard.press('Space');
        } else {
          const answering = now();
          await page.keyboard.press('Space');
          answered += 1;
          await waitForScreen(page, `${answering} feedback`);
          if (answered % 4 === 0) {
            await waitForScreen(page, 'dialog ROUND CLEAR');
            await h.clickButton(page, '#modal-primary');
          }
        }
        await waitForScreen(page, now());
        assert.equal((await h.shown(page)).toast, '', `after ${name}: no message is left over`);
      }
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), answered,
        'every answer given while the page was broken counted once');
    } finally {
      await browser.close();
    }
  });
});

describe('actions where they do not apply', () => {
  test('change nothing in any state, through a whole game of 20 levels', async () => {
    const browser = await h.openContext();
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      await page.evaluate(installAdversary);
      const spam = (kind) => [...notApplying(kind), ...notApplying(kind), ...UNKNOWN_NAMES.slice(0, 8),
        '@number', '@object', '@throw'];
      // Every message of the game is met by the actions that do not apply to it.
      await page.evaluate((items) => { window.__adversary.record.onFeedback = items; }, spam('feedback'));

      const expected = [];
      assert.deepEqual(await feed(page, spam('menu')), []);
      await page.keyboard.press('i');
      await waitForScreen(page, 'dialog GUIDE');
      expected.push('dialog GUIDE');
      assert.deepEqual(await feed(page, spam('dialog GUIDE')), []);
      await h.clickButton(page, '#modal-primary');
      await waitForScreen(page, 'menu');
      expected.push('menu');

      await h.clickButton(page, '#start-button');
      let right = 0;
      for (let level = 1; level <= 20; level += 1) {
        for (let number = 1; number <= 4; number += 1) {
          await waitForScreen(page, question(level, number));
          expected.push(question(level, number), `${question(level, number)} feedback`);
          if (number === 1) assert.deepEqual(await feed(page, spam('question')), []);
          await page.keyboard.press('Space');
          right += (await h.waitForToast(page)) === '맞았습니다.' ? 1 : 0;
        }
        if (level < 20) {
          await waitForScreen(page, 'dialog ROUND CLEAR');
          expected.push('dialog ROUND CLEAR');
          if (level === 1) assert.deepEqual(await feed(page, spam('dialog ROUND CLEAR')), []);
          await h.clickButton(page, '#modal-primary');
        }
      }
      await waitForScreen(page, 'dialog COMPLETE');
      expected.push('dialog COMPLETE');
      assert.deepEqual(await feed(page, spam('dialog COMPLETE')), []);
      await h.clickButton(page, '#modal-primary');
      await waitForScreen(page, 'menu');
      expected.push('menu');
      assert.deepEqual(await feed(page, spam('menu')), []);

      const record = await adversary(page);
      assert.deepEqual(collapse(record.screens), expected,
        'the screens are exactly those the page buttons and keys lead to');
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1, 'one session, written once');
      assert.equal(rows[0].status, 'completed');
      assert.equal(rows[0].levels_cleared, '20', 'every level finished');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 80);
      assert.equal(rows[0].score, String(right));
    } finally {
      await browser.close();
    }
  });
});

// Runs in the page: puts canvas metrics of the kind named in window.__quarnCanvasMetrics.
// The page keeps writing its own object, so the program sees these until they are replaced.
function installMetrics(name) {
  const rect = document.getElementById('canvas').getBoundingClientRect();
  const base = {
    left: rect.left, top: rect.top, width: rect.width, height: rect.height,
    viewportWidth: window.innerWidth, viewportHeight: window.innerHeight,
  };
  const fail = () => { throw new Error('the page failed'); };
  // A client position that would land on the top-left corner if the canvas size were used.
  const corner = { clientX: rect.left, clientY: rect.top };
  const every = (value) => Object.fromEntries(
    ['left', 'top', 'width', 'height', 'clientX', 'clientY', 'viewportWidth', 'viewportHeight']
      .map((key) => [key, value]));
  const METRICS = {
    'no object': () => undefined,
    null: () => null,
    'a number': () => 42,
    'a text': () => 'metrics',
    'an array': () => [1, 2, 3, 4],
    'no members': () => ({}),
    'NaN everywhere': () => every(NaN),
    'Infinity everywhere': () => every(Infinity),
    'numbers as texts': () => Object.fromEntries(Object.entries({ ...base, ...corner })
      .map(([key, value]) => [key, String(value)])),
    'zero width': () => ({ ...base, ...corner, width: 0 }),
    'zero height': () => ({ ...base, ...corner, height: 0 }),
    'negative size': () => ({ ...base, ...corner, width: -rect.width, height: -rect.height }),
    'infinite size': () => ({ ...base, ...corner, width: Infinity, height: Infinity }),
    'a member that throws': () => Object.defineProperty({ ...base, ...corner }, 'width', { get: fail }),
    'a proxy that throws': () => new Proxy({}, { get: fail }),
    'no client position': () => ({ ...base }),
    'client position NaN': () => ({ ...base, clientX: NaN, clientY: NaN }),
    // These map through the canvas to a position on the surface's edge, where nothing is.
    'client position far past the bottom right': () => ({ ...base, clientX: 1e308, clientY: 1e308 }),
    'client position far before the top left': () => ({ ...base, clientX: -1e308, clientY: -1e308 }),
    'largest numbers everywhere': () => every(Number.MAX_VALUE),
    'smallest canvas size': () => ({ ...base, ...corner, clientX: rect.left + 1, width: Number.MIN_VALUE,
      height: Number.MIN_VALUE }),
    'huge viewport and no client position': () => ({ ...base, viewportWidth: 1e308, viewportHeight: 1e308 }),
  };
  if (name === 'the page\'s own') {
    window.__quarnCanvasMetrics = window.__adversaryPageMetrics;
    return;
  }
  window.__adversaryPageMetrics ??= window.__quarnCanvasMetrics;
  window.__quarnCanvasMetrics = METRICS[name]();
}

const METRICS_CASES = [
  // Unusable metrics: the press falls back to the finger's own place on the canvas.
  ...['no object', 'null', 'a number', 'a text', 'an array', 'no members', 'NaN everywhere',
    'Infinity everywhere', 'numbers as texts', 'zero width', 'zero height', 'negative size',
    'infinite size', 'a member that throws', 'a proxy that throws', 'no client position',
    'client position NaN'].map((name) => ({ name, lands: true })),
  // Usable but extreme: clamped onto the surface's edge, where there is no answer.
  ...['client position far past the bottom right', 'client position far before the top left',
    'largest numbers everywhere', 'smallest canvas size', 'huge viewport and no client position']
    .map((name) => ({ name, lands: false })),
];

describe('canvas metrics the program cannot use', () => {
  test('a finger press lands under the finger, or on the surface\'s edge where nothing is', async () => {
    const browser = await h.openContext({ hasTouch: true });
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      await page.evaluate(installAdversary);
      await h.startFromPage(page);
      let answered = 0;
      for (const { name, lands } of METRICS_CASES) {
        const level = Math.floor(answered / 4) + 1;
        const now = question(level, (answered % 4) + 1);
        await waitForScreen(page, now);
        const boxes = await h.blockBoxes(page);
        const target = boxes[1 + (answered % 4)].client;
        await h.waitForCanvasPresses(page);
        await page.evaluate(installMetrics, name);
        const from = (await adversary(page)).screens.length;
        // Past the program's guard after a screen change, so that only the metrics decide.
        await h.waitOutPressGuard(page);
        await page.touchscreen.tap(target.x + target.width / 2, target.y + target.height / 2);
        if (lands) {
          await waitForScreen(page, `${now} feedback`);
          answered += 1;
        } else {
          await waitFrames(page, 30);
          const screens = (await adversary(page)).screens.slice(from);
          assert.deepEqual(screens, [], `with ${name}: the press reached no answer`);
        }
        await page.evaluate(installMetrics, 'the page\'s own');
        if (lands && answered % 4 === 0) {
          await waitForScreen(page, 'dialog ROUND CLEAR');
          await h.clickButton(page, '#modal-primary');
        }
      }
      await waitForScreen(page, question(Math.floor(answered / 4) + 1, (answered % 4) + 1));
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), answered,
        'each press that landed answered once');
    } finally {
      await browser.close();
    }
  });
});
