// The smoke test every browser engine runs on the real site, through a small driver of its
// own (puppeteer-core for Firefox, W3C WebDriver for WebKitGTK): start from the page's
// button, an answer by mouse on the canvas, the feedback, Esc back to the start screen;
// then the question read aloud by a stand-in voice; then, after the service worker has taken
// the page, the game started again with the server stopped.
//
// A driver offers: goto(url), reload(), evaluate(fn, arg) (fn runs in the page and may
// return a promise), click(selector), clickAt(x, y) in client pixels, pressEscape(),
// and screenshot(path).
import assert from 'node:assert/strict';
import path from 'node:path';
import * as h from './harness.mjs';

const FEEDBACK_TEXTS = ['맞았습니다.', '그 사람의 처지에서 다시 생각해 보세요.'];

// Polls `fn` in the page until it gives a true value.
export async function waitFor(driver, fn, arg, what, timeoutMs = 90000) {
  const giveUp = Date.now() + timeoutMs;
  for (;;) {
    if (await driver.evaluate(fn, arg)) return;
    if (Date.now() > giveUp) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const startScreenShown = () => document.getElementById('loading').hidden &&
  !document.getElementById('menu').hidden && document.getElementById('hud').hidden &&
  document.getElementById('modal-backdrop').hidden;
const questionShown = () => !document.getElementById('hud').hidden &&
  document.querySelectorAll('#blocks .block').length === 5 && document.getElementById('toast').textContent === '';

// The client centre of the first answer, and the question's texts top to bottom.
const questionOnScreen = () => {
  const blocks = [...document.querySelectorAll('#blocks .block')].map((node) => ({
    text: node.textContent, rect: node.getBoundingClientRect(), y: parseFloat(node.style.top),
  }));
  blocks.sort((a, b) => a.y - b.y);
  const answer = blocks[1].rect;
  return { texts: blocks.map((block) => block.text), x: answer.left + answer.width / 2, y: answer.top + answer.height / 2 };
};

export async function playSmoke(driver, { name, url, stopServer }) {
  await driver.goto(url);
  await waitFor(driver, startScreenShown, null, 'the start screen');

  // Start, an answer by mouse on the canvas, the feedback, Esc back.
  await driver.click('#start-button');
  await waitFor(driver, questionShown, null, 'the first question');
  const question = await driver.evaluate(questionOnScreen);
  // A press this soon after the question appeared would be taken for the tail of a
  // double-click: the player's answer comes later.
  await new Promise((resolve) => setTimeout(resolve, h.PRESS_GUARD_MS + 100));
  await driver.clickAt(question.x, question.y);
  await waitFor(driver, () => document.getElementById('toast').textContent !== '', null, 'the feedback');
  const toast = await driver.evaluate(() => document.getElementById('toast').textContent);
  assert.ok(FEEDBACK_TEXTS.includes(toast), `${name}: unexpected feedback ${toast}`);
  await driver.screenshot(path.join(h.screenshotDir(), `${name}-feedback.png`));
  await driver.pressEscape();
  await waitFor(driver, startScreenShown, null, 'the start screen after Esc');

  // The question read aloud by a stand-in voice, in order, in Korean.
  // Put in after loading (a WebDriver session has no scripts that run before the page's);
  // the page looks for a Korean voice at every screen it draws.
  await driver.evaluate(h.standInSpeech, { voices: [{ name: 'Stand-in Korean', lang: 'ko-KR' }] });
  await driver.click('#start-button');
  await waitFor(driver, questionShown, null, 'a question to read');
  await waitFor(driver, () => !document.getElementById('read-aloud').hidden, null, 'the read-aloud button');
  const texts = (await driver.evaluate(questionOnScreen)).texts;
  await driver.click('#read-aloud-button');
  await waitFor(driver, () => window.__speech.spoken.length >= 5, null, 'the reading');
  const spoken = await driver.evaluate(() => window.__speech.spoken);
  assert.deepEqual(spoken.map((utterance) => utterance.text), texts, `${name}: story then answers`);
  assert.ok(spoken.every((utterance) => utterance.lang === 'ko-KR' && utterance.voice === 'Stand-in Korean'));
  await driver.pressEscape();
  await waitFor(driver, startScreenShown, null, 'the start screen after reading');
  assert.ok(await driver.evaluate(() => window.__speech.cancels > 0), `${name}: leaving stops the voice`);

  // Offline: once the service worker controls the page, the game starts without a server.
  await driver.reload();
  await waitFor(driver, startScreenShown, null, 'the start screen after a reload');
  await waitFor(driver, () => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller), null,
    'the service worker');
  await stopServer();
  await driver.reload();
  await waitFor(driver, startScreenShown, null, 'the start screen with the server stopped');
  await driver.click('#start-button');
  await waitFor(driver, questionShown, null, 'a question with the server stopped');
}
