// Reading the question aloud through the real page, with a stand-in speech synthesis put in
// before the page loads (headless Chromium has no voices): what is spoken, in what order,
// language, voice and rate; what stops it; the rate kept across visits; and no controls,
// nothing spoken and the game unharmed where the device has no Korean voice.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

const KOREAN = { name: 'Stand-in Korean', lang: 'ko-KR' };
const ENGLISH = { name: 'Stand-in English', lang: 'en-US' };
const SLOW = 0.7;
const NORMAL = 1;

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

async function openWithVoices(speech, options = {}) {
  const browser = await h.openContext(options);
  if (speech) await browser.context.addInitScript(h.standInSpeech, speech);
  await h.openGame(browser.page, server.url);
  return browser;
}

const spoken = (page) => page.evaluate(() => window.__speech.spoken);
const cancels = (page) => page.evaluate(() => window.__speech.cancels);
const controls = (page) => page.evaluate(() => ({
  visible: !document.getElementById('read-aloud').hidden,
  label: document.getElementById('read-aloud-label').textContent,
  rates: [...document.querySelectorAll('#read-aloud-rate button')]
    .map((button) => [button.textContent, button.getAttribute('aria-pressed')]),
  focused: document.activeElement ? document.activeElement.id : '',
}));

// The question's texts as the page shows them, top to bottom, then left to right.
async function textsOnScreen(page) {
  const boxes = await h.blockBoxes(page);
  boxes.sort((a, b) => a.logical.y - b.logical.y || a.logical.x - b.logical.x);
  return boxes.map((box) => box.text);
}

async function waitForSpoken(page, count) {
  await page.waitForFunction((want) => window.__speech.spoken.length >= want, count);
  return spoken(page);
}

describe('reading a question aloud', () => {
  test('듣기 reads the story, then the four answers in screen order, in Korean at the chosen rate', async () => {
    await h.withBrowser(openWithVoices({ voices: [ENGLISH, KOREAN] }), async (browser) => {
      const { page } = browser;
      assert.equal((await controls(page)).visible, false, 'no controls on the start screen');
      await h.startFromPage(page);
      assert.deepEqual(await controls(page), {
        visible: true, label: '듣기', rates: [['천천히', 'true'], ['보통', 'false']], focused: 'canvas',
      });
      assert.deepEqual(await spoken(page), [], 'nothing is spoken before the player asks');

      const texts = await textsOnScreen(page);
      assert.equal(texts.length, 5, 'a story and four answers');
      await page.click('#read-aloud-button');
      const first = await waitForSpoken(page, 5);
      assert.deepEqual(first.map((utterance) => utterance.text), texts);
      for (const utterance of first) {
        assert.deepEqual({ lang: utterance.lang, voice: utterance.voice, rate: utterance.rate },
          { lang: 'ko-KR', voice: KOREAN.name, rate: SLOW });
      }
      const speaking = await controls(page);
      assert.equal(speaking.label, '멈추기', 'the button offers to stop while it reads');
      assert.equal(speaking.focused, 'canvas', 'a press on the button leaves the keyboard with the game');
      await h.screenshot(page, 'read-aloud');

      // The voice comes to its end: the button offers to read again.
      await page.evaluate(() => window.__speech.finishAll());
      await page.waitForFunction(() => document.getElementById('read-aloud-label').textContent === '듣기');

      // A normal rate, chosen once, reads with the L key and stays chosen after a reload.
      await page.click('#read-aloud-rate button[data-rate="1"]');
      await page.keyboard.press('l');
      const second = (await waitForSpoken(page, 10)).slice(5);
      assert.deepEqual(second.map((utterance) => [utterance.text, utterance.rate]), texts.map((text) => [text, NORMAL]));
      await page.keyboard.press('l');
      await page.waitForFunction(() => document.getElementById('read-aloud-label').textContent === '듣기');

      await page.reload();
      await page.waitForFunction(() => !document.getElementById('menu').hidden);
      await h.startFromPage(page);
      assert.deepEqual((await controls(page)).rates, [['천천히', 'false'], ['보통', 'true']]);
      await page.click('#read-aloud-button');
      const afterReload = await waitForSpoken(page, 5);
      assert.ok(afterReload.every((utterance) => utterance.rate === NORMAL), 'the chosen rate is remembered');
    });
  });

  test('a second press, an answer or Esc stops the reading', async () => {
    await h.withBrowser(openWithVoices({ voices: [KOREAN] }), async (browser) => {
      const { page } = browser;
      await h.startFromPage(page);
      const stops = [
        ['a second press', () => page.click('#read-aloud-button')],
        ['an answer by mouse', async () => {
          const [, answer] = await h.blockBoxes(page);
          await page.mouse.click(answer.client.x + answer.client.width / 2, answer.client.y + answer.client.height / 2);
        }],
        ['Esc', () => page.keyboard.press('Escape')],
      ];
      for (const [name, stopIt] of stops) {
        await page.click('#read-aloud-button');
        assert.equal((await controls(page)).label, '멈추기', `${name}: reading`);
        const before = await cancels(page);
        const spokenBefore = (await spoken(page)).length;
        await stopIt();
        await page.waitForFunction((count) => window.__speech.cancels > count, before);
        assert.equal((await spoken(page)).length, spokenBefore, `${name}: nothing more is spoken`);
        assert.equal((await controls(page)).label, '듣기', `${name}: the button offers to read again`);
        if (name === 'an answer by mouse') {
          assert.notEqual(await h.waitForToast(page), '', 'the answer is taken as well');
          await page.waitForFunction(() => document.getElementById('read-aloud').hidden);
          await h.waitForQuestion(page, 1, 2);
        }
      }
      await h.waitForMenu(page);
      assert.equal((await controls(page)).visible, false, 'no controls on the start screen');
    });
  });

  test('a double-click on 듣기 reads once and goes on reading', async () => {
    await h.withBrowser(openWithVoices({ voices: [KOREAN] }), async (browser) => {
      const { page } = browser;
      await h.startFromPage(page);
      await page.dblclick('#read-aloud-button');
      assert.equal((await waitForSpoken(page, 5)).length, 5, 'the story and the answers, once');
      assert.equal((await controls(page)).label, '멈추기', 'still reading after the second click');
      assert.equal(await cancels(page), 1, 'only the clearing before the reading began');
    });
  });

  const withoutKoreanVoice = [
    ['an English voice only', { voices: [ENGLISH] }],
    ['no speech synthesis at all', null],
  ];
  for (const [name, speech] of withoutKoreanVoice) {
    test(`with ${name} there are no controls, the L key speaks nothing and the game plays`, async () => {
      await h.withBrowser(h.openContext(), async (browser) => {
        const { page } = browser;
        if (speech) await browser.context.addInitScript(h.standInSpeech, speech);
        else {
          await browser.context.addInitScript(() => {
            delete window.speechSynthesis;
            delete window.SpeechSynthesisUtterance;
            delete Window.prototype.speechSynthesis;
            delete window.constructor.prototype.speechSynthesis;
          });
        }
        await h.openGame(page, server.url);
        await h.startFromPage(page);
        assert.equal((await controls(page)).visible, false);
        await page.keyboard.press('l');
        await page.keyboard.press('Space');
        assert.notEqual(await h.waitForToast(page), '', 'the game takes the answer');
        if (speech) assert.deepEqual(await spoken(page), []);
        assert.ok(!browser.consoleLines.some((line) => /error/i.test(line)), browser.consoleLines.join('\n'));
      });
    });
  }

  test('a Korean voice that arrives after the page has loaded brings the controls', async () => {
    await h.withBrowser(openWithVoices({ voices: [KOREAN], voicesLater: true }), async (browser) => {
      const { page } = browser;
      await h.startFromPage(page);
      assert.equal((await controls(page)).visible, false);
      await page.evaluate(() => window.__speech.addVoices());
      await page.waitForFunction(() => !document.getElementById('read-aloud').hidden);
      await page.click('#read-aloud-button');
      const texts = await textsOnScreen(page);
      assert.deepEqual((await waitForSpoken(page, 5)).map((utterance) => utterance.text), texts);
    });
  });
});
