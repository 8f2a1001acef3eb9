// Every press on the page counted once and only when meant: a double-click on any page button
// acts once and its second click answers nothing, a held Enter or Space acts once and never
// reaches the game, Space and Enter start the game after 기록 내려받기, the guide opens from
// the start screen without a keyboard, and a phone held upright is asked to turn sideways.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

const NO_NOTICE = '이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.';

// --- Ways into each screen with a page button -----------------------------------------------

const onStartScreen = async () => {};

// Plays one answer and leaves with Esc, so that the log has a row to download.
async function afterOneSession(page) {
  await h.startFromPage(page);
  await page.keyboard.press('Space');
  await h.waitForToast(page);
  await page.keyboard.press('Escape');
  await h.waitForMenu(page);
}

async function inLevelDialog(page) {
  await h.startFromPage(page);
  for (let question = 1; question <= 4; question += 1) {
    await page.keyboard.press('Space');
    await h.waitForToast(page);
    if (question < 4) await h.waitForQuestion(page, 1, question + 1);
  }
  await h.waitForModal(page, 'ROUND CLEAR');
}

async function inGuide(page) {
  await page.keyboard.press('i');
  await h.waitForModal(page, 'GUIDE');
}

// --- What each button must have done, and nothing more -------------------------------------

// Question 1 of `level`, unanswered, with nothing scored in it.
const atFirstQuestion = (level) => async (page) => {
  await h.waitForQuestion(page, level, 1);
  const shown = await h.shown(page);
  assert.equal(shown.toast, '', 'no answer was given');
  assert.deepEqual(shown.leftLines, [`단계 ${level}`, '문항 1 / 4']);
  assert.deepEqual(shown.rightLines, ['점수 0']);
};

const inGuideDialog = async (page) => {
  await h.waitForModal(page, 'GUIDE');
  assert.ok(await page.isVisible('#guide-text'));
};

const onStartScreenAgain = async (page) => {
  await h.waitForMenu(page);
  assert.equal((await h.shown(page)).hud, false, 'no game was started');
};

const BUTTONS = [
  { name: '시작하기', reach: onStartScreen, selector: '#start-button', actions: ['start'], check: atFirstQuestion(1) },
  { name: '게임 안내', reach: onStartScreen, selector: '#guide-button', actions: ['guide'], check: inGuideDialog },
  { name: '기록 내려받기', reach: afterOneSession, selector: '#download-button', actions: [], downloads: 1,
    check: onStartScreenAgain },
  { name: '다음 단계', reach: inLevelDialog, selector: '#modal-primary', actions: ['next'], check: atFirstQuestion(2) },
  { name: '메인으로 of the level dialog', reach: inLevelDialog, selector: '#modal-secondary', actions: ['menu'],
    check: onStartScreenAgain },
  { name: '메인으로 of the guide', reach: inGuide, selector: '#modal-primary', actions: ['menu'],
    check: onStartScreenAgain },
];

// Opens the game on a fresh page at the screen of `button`, counting actions and downloads;
// for h.withBrowser, which closes it.
async function openAt(button, options = {}) {
  const browser = await h.openContext(options);
  const { page } = browser;
  const downloads = [];
  page.on('download', (download) => downloads.push(download));
  await h.openGame(page, server.url);
  await button.reach(page);
  await h.countActions(page);
  await page.evaluate(() => {
    window.__pointerDowns = [];
    window.addEventListener('pointerdown', (event) => window.__pointerDowns.push(event.timeStamp), true);
  });
  return { page, downloads, close: () => browser.close() };
}

async function centreOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Waits until every effect of the presses so far has shown: the guard is over and a few more
// frames have run.
async function settle(page) {
  await page.waitForTimeout(h.PRESS_GUARD_MS);
  await h.waitFrames(page, 10);
}

// The two ways a person double-clicks: both clicks at once, and a slower one whose second
// click comes after the screen has changed under the pointer. Each gives the time between
// its two presses as the page saw them.
const DOUBLE_CLICKS = [
  {
    name: 'at once',
    async press(page, point) {
      await page.mouse.dblclick(point.x, point.y);
    },
  },
  {
    name: 'slowly, over the changed screen',
    async press(page, point) {
      await page.mouse.click(point.x, point.y);
      await page.waitForTimeout(120);
      await page.mouse.click(point.x, point.y);
    },
  },
];

describe('a double-click on a page button acts once', () => {
  for (const button of BUTTONS) {
    for (const click of DOUBLE_CLICKS) {
      test(`${button.name}, ${click.name}: one action and no answer`, async () => {
        // A second press later than the guard is no double-click; on a machine too busy to
        // click twice within it, the case is tried again.
        for (let attempt = 1; ; attempt += 1) {
          const done = await h.withBrowser(openAt(button), async ({ page, downloads }) => {
            const point = await centreOf(page, button.selector);
            await click.press(page, point);
            const downs = await page.evaluate(() => window.__pointerDowns);
            assert.equal(downs.length, 2);
            if (downs[1] - downs[0] >= h.PRESS_GUARD_MS && attempt < 3) return false;
            assert.ok(downs[1] - downs[0] < h.PRESS_GUARD_MS, 'the two clicks came within the guard');
            await settle(page);
            assert.deepEqual(await h.actionsTaken(page), button.actions, 'one action reached the program');
            assert.equal(downloads.length, button.downloads ?? 0, 'downloads');
            await button.check(page);
            if (button.name === '다음 단계') {
              // The button lies over an answer of the next question: the press that the
              // guard kept away would have answered it.
              const rect = await h.canvasRect(page);
              const logical = {
                x: ((point.x - rect.x) * h.LOGICAL_WIDTH) / rect.width,
                y: ((point.y - rect.y) * h.LOGICAL_HEIGHT) / rect.height,
              };
              const under = (await h.blockBoxes(page)).slice(1).findIndex(({ logical: box }) =>
                logical.x >= box.x && logical.x < box.x + box.w && logical.y >= box.y && logical.y < box.y + box.h);
              assert.ok(under >= 0, `다음 단계 at (${logical.x}, ${logical.y}) lies over an answer`);
            }
            return true;
          });
          if (done) return;
        }
      });
    }
  }
});

// A finger that taps twice: the same as a double-click.
describe('a double tap on a page button acts once', () => {
  for (const button of [BUTTONS[0], BUTTONS[3]]) {
    test(`${button.name}: one action and no answer`, async () => {
      for (let attempt = 1; ; attempt += 1) {
        const done = await h.withBrowser(openAt(button, { hasTouch: true }), async ({ page }) => {
          const point = await centreOf(page, button.selector);
          await page.touchscreen.tap(point.x, point.y);
          await page.touchscreen.tap(point.x, point.y);
          const downs = await page.evaluate(() => window.__pointerDowns);
          assert.equal(downs.length, 2);
          if (downs[1] - downs[0] >= h.PRESS_GUARD_MS && attempt < 3) return false;
          assert.ok(downs[1] - downs[0] < h.PRESS_GUARD_MS, 'the two taps came within the guard');
          await settle(page);
          assert.deepEqual(await h.actionsTaken(page), button.actions);
          await button.check(page);
          return true;
        });
        if (done) return;
      }
    });
  }
});

describe('a key held down on a page button acts once and never reaches the game', () => {
  const HELD = [
    { ...BUTTONS[0], key: 'Enter', then: 'answers the first question' },
    { ...BUTTONS[0], key: 'Space', then: 'answers the first question' },
    { ...BUTTONS[1], key: 'Enter', then: 'leaves the guide' },
    { ...BUTTONS[2], key: 'Enter', then: 'starts a game' },
    { ...BUTTONS[3], key: 'Enter', then: 'answers the first question' },
    { ...BUTTONS[3], key: 'Space', then: 'answers the first question' },
    { ...BUTTONS[4], key: 'Enter', then: 'starts a game' },
    { ...BUTTONS[5], key: 'Enter', then: 'starts a game' },
  ];
  const AFTERWARDS = {
    'answers the first question': async (page) => { await h.waitForToast(page); },
    'leaves the guide': async (page) => { await h.waitForMenu(page); },
    'starts a game': async (page) => { await h.waitForQuestion(page, 1, 1); },
  };

  for (const held of HELD) {
    test(`${held.key} on ${held.name}, with its repeats; released, it ${held.then}`, async () => {
      await h.withBrowser(openAt(held), async ({ page, downloads }) => {
        await page.focus(held.selector);
        await page.keyboard.down(held.key);
        // The repeats of a held key, spread over the time in which the button's action takes
        // effect and the focus moves on.
        for (let repeat = 0; repeat < 8; repeat += 1) {
          await h.waitFrames(page, 4);
          await page.keyboard.down(held.key);
        }
        await h.waitFrames(page, 10);
        await page.keyboard.up(held.key);
        await settle(page);
        assert.deepEqual(await h.actionsTaken(page), held.actions, 'the button acted once');
        assert.equal(downloads.length, held.downloads ?? 0, 'downloads');
        await held.check(page);

        // Released, the key is an ordinary key again.
        await page.keyboard.press(held.key);
        await AFTERWARDS[held.then](page);
      });
    });
  }
});

// The other way round: Enter held on the canvas answers the last question of a level, and
// its repeats reach the dialog that opens meanwhile, whose button has the focus.
test('Enter held from the last answer into the level dialog presses no dialog button', async () => {
  await h.withBrowser(h.openContext(), async (browser) => {
    const { page } = browser;
    await h.openGame(page, server.url);
    await h.startFromPage(page);
    for (let question = 1; question <= 3; question += 1) {
      await page.keyboard.press('Enter');
      await h.waitForToast(page);
      await h.waitForQuestion(page, 1, question + 1);
    }
    await h.countActions(page);
    await page.keyboard.down('Enter');
    await h.waitForToast(page);
    let repeats = 0;
    while (!(await h.shown(page)).modal) {
      await page.keyboard.down('Enter');
      repeats += 1;
      await h.waitFrames(page, 3);
    }
    for (let more = 0; more < 5; more += 1) {
      await page.keyboard.down('Enter');
      await h.waitFrames(page, 3);
    }
    await page.keyboard.up('Enter');
    await settle(page);
    assert.ok(repeats > 0, 'the key was held through the message');
    assert.deepEqual(await h.actionsTaken(page), [], 'the dialog\'s button was not pressed');
    const shown = await h.shown(page);
    assert.equal(shown.kicker, 'ROUND CLEAR');
    assert.equal(shown.focused, 'modal-primary');
    // The key released, a new press on the focused button goes on as usual.
    await page.keyboard.press('Enter');
    await h.waitForQuestion(page, 2, 1);
  });
});

describe('the page\'s start screen', () => {
  for (const key of ['Space', 'Enter']) {
    test(`after 기록 내려받기 the focus is on 시작하기, so ${key} starts the game`, async () => {
      for (const withLog of [false, true]) {
        const button = withLog ? BUTTONS[2] : { ...BUTTONS[2], reach: onStartScreen };
        await h.withBrowser(openAt(button), async ({ page, downloads }) => {
          await page.click('#download-button');
          await page.waitForFunction(() => document.getElementById('download-message').textContent !== '');
          assert.equal((await h.shown(page)).focused, 'start-button');
          await page.keyboard.press(key);
          await h.waitForQuestion(page, 1, 1);
          await settle(page);
          assert.deepEqual(await h.actionsTaken(page), ['start'], 'one press, one game');
          assert.equal(downloads.length, withLog ? 1 : 0, 'the key downloaded nothing more');
        });
      }
    });
  }

  test('게임 안내 opens the guide, with its notice, by mouse and by finger', async () => {
    await h.withBrowser(h.openContext({ hasTouch: true }), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.screenshot(page, 'start-screen-with-guide-button');
      const scale = (await h.canvasRect(page)).width / h.LOGICAL_WIDTH;
      const start = await page.locator('#start-button').boundingBox();
      const guide = await page.locator('#guide-button').boundingBox();
      const download = await page.locator('#download-button').boundingBox();
      for (const box of [guide, download]) {
        assert.ok(box.height >= 88 * scale - 1, 'as tall as the page\'s other buttons');
        assert.ok(box.y >= start.y + start.height, 'below 시작하기');
      }
      assert.ok(guide.x + guide.width <= download.x || download.x + download.width <= guide.x,
        'the two buttons do not overlap');

      for (const press of ['mouse', 'finger']) {
        await h.clickButton(page, '#guide-button', { tap: press === 'finger' });
        await h.waitForModal(page, 'GUIDE');
        const shown = await h.shown(page);
        assert.equal(shown.title, '게임 안내');
        assert.equal(shown.focused, 'modal-primary', 'the guide takes the keyboard focus');
        assert.ok((await page.textContent('#guide-text')).includes(NO_NOTICE));
        assert.ok(await page.evaluate(() => {
          const modal = document.getElementById('modal');
          return modal.scrollHeight <= modal.clientHeight;
        }), 'the whole guide fits its dialog');
        if (press === 'mouse') await h.screenshot(page, 'guide-from-start-screen');
        await h.clickButton(page, '#modal-primary', { tap: press === 'finger' });
        await h.waitForMenu(page);
      }
    });
  });
});

describe('a phone held upright', () => {
  const VIEWPORTS = [
    { name: 'a phone upright', viewport: { width: 390, height: 844 }, asks: true },
    { name: 'a small phone upright', viewport: { width: 320, height: 568 }, asks: true },
    { name: 'the phone turned sideways', viewport: { width: 844, height: 390 }, asks: false },
    { name: 'a tablet upright', viewport: { width: 768, height: 1024 }, asks: false },
  ];
  test('is asked in large Korean text to turn sideways; turned, the game fills the screen', async () => {
    await h.withBrowser(h.openContext({ viewport: VIEWPORTS[0].viewport, hasTouch: true }), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      for (const { name, viewport, asks } of VIEWPORTS) {
        await page.setViewportSize(viewport);
        await page.waitForFunction(([width, height]) => window.innerWidth === width && window.innerHeight === height,
          [viewport.width, viewport.height]);
        const seen = await page.evaluate(() => {
          const rotate = document.getElementById('rotate');
          const title = document.getElementById('rotate-title');
          const centre = document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2);
          return {
            shown: rotate.getClientRects().length > 0,
            text: rotate.textContent.replace(/\s+/g, ' ').trim(),
            titleSize: parseFloat(getComputedStyle(title).fontSize),
            covers: rotate.contains(centre),
            fits: rotate.scrollWidth <= rotate.clientWidth && rotate.scrollHeight <= rotate.clientHeight,
          };
        });
        assert.equal(seen.shown, asks, `${name}: the request to turn the device shows`);
        if (asks) {
          assert.equal(seen.text, '화면을 가로로 돌려 주세요 기기를 옆으로 눕히면 글자와 버튼이 크게 보입니다.');
          assert.ok(seen.titleSize >= 32, `${name}: the request is ${seen.titleSize}px tall`);
          assert.ok(seen.covers, `${name}: the request covers the game`);
          assert.ok(seen.fits, `${name}: the request fits the screen`);
          await h.screenshot(page, `portrait-${viewport.width}x${viewport.height}`);
        } else {
          const rect = await h.canvasRect(page);
          const fillsWidth = Math.abs(rect.width - viewport.width) < 1;
          const fillsHeight = Math.abs(rect.height - viewport.height) < 1;
          assert.ok(fillsWidth || fillsHeight, `${name}: the game fills the screen one way (${JSON.stringify(rect)})`);
          assert.ok(Math.abs(rect.x * 2 + rect.width - viewport.width) < 1 &&
            Math.abs(rect.y * 2 + rect.height - viewport.height) < 1, `${name}: and is centred`);
          if (name === 'the phone turned sideways') {
            await h.startFromPage(page);
            await h.screenshot(page, 'phone-sideways-question');
            await page.keyboard.press('Escape');
            await h.waitForMenu(page);
          }
        }
      }
    });
  });
});
