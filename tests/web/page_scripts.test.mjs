// The page's own scripts as the browser runs them: the core (page.js), the report dialog
// (report_dialog.js) and the program loader (program_loader.js) load in that order and play a
// game together; the core and the loader play one without the report dialog's script; the
// program's WebAssembly is asked for once, by the page's HTML before any script runs; and a
// first visit through the site's own server, its service worker's precache included, asks
// for no address twice (the bytes it sends are the load bench's to measure).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import * as h from './harness.mjs';

const NO_REPORT = '아직 기록이 없습니다. 게임을 한 번 하시면 여기에서 맞힌 수를 볼 수 있습니다.';

// Starts a game from the start screen, answers the first question with a press on its first
// answer, and waits for the feedback.
async function answerFirstQuestion(page) {
  await h.startFromPage(page);
  await h.waitOutPressGuard(page);
  const [, answer] = await h.blockBoxes(page);
  await page.mouse.click(answer.client.x + answer.client.width / 2, answer.client.y + answer.client.height / 2);
  return h.waitForToast(page);
}

// The page's own script addresses, in document order, without their versions.
async function pageScripts(page) {
  return page.evaluate(() => [...document.scripts].map((script) => new URL(script.src).pathname.slice(1)));
}

describe('the page\'s scripts', () => {
  test('core, report dialog and loader run in that order and play a game together', async () => {
    const server = await h.startServer(h.siteDir());
    const browser = await h.openContext();
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      const scripts = await pageScripts(page);
      const order = ['page.js', 'report_dialog.js', 'program_loader.js'].map((name) => scripts.indexOf(name));
      assert.ok(order.every((at) => at >= 0), `the three scripts are on the page: ${scripts}`);
      assert.deepEqual([...order].sort((a, b) => a - b), order, `in that order: ${scripts}`);
      assert.equal(new Set(scripts).size, scripts.length, 'no script is loaded twice');
      assert.ok(await page.evaluate(() => Object.isFrozen(window.nubelloPage)),
        'the object the scripts share cannot be changed by another');

      assert.notEqual(await answerFirstQuestion(page), '', 'an answer by mouse gets its feedback');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      // The report dialog opens from its button and closes with Esc, the focus back on it.
      await h.clickButton(page, '#report-button');
      await page.waitForFunction(() => !document.getElementById('report-backdrop').hidden);
      const opened = await page.evaluate(() => ({
        message: document.getElementById('report-message').textContent,
        frame: !document.getElementById('report-frame').hidden,
      }));
      assert.ok(opened.frame || opened.message === NO_REPORT, JSON.stringify(opened));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.getElementById('report-backdrop').hidden);
      assert.equal((await h.shown(page)).focused, 'report-button');
      assert.ok(!browser.consoleLines.some((line) => /TypeError|ReferenceError/.test(line)), browser.consoleLines.join('\n'));
    } finally {
      await browser.close();
      await server.close();
    }
  });

  test('the core and the loader play a game without the report dialog\'s script', async () => {
    const server = await h.startServer(h.siteDir(), { missing: ['report_dialog.js'] });
    const browser = await h.openContext();
    const { page } = browser;
    try {
      await h.openGame(page, server.url);
      assert.ok(server.responses.some((response) => response.path === 'report_dialog.js' && response.status === 404),
        'the report dialog\'s script was asked for and not found');
      // R belongs to the report dialog's script: without it the key opens nothing.
      await page.keyboard.press('r');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
      assert.equal(await page.evaluate(() => document.getElementById('report-backdrop').hidden), true);
      assert.notEqual(await answerFirstQuestion(page), '', 'an answer by mouse gets its feedback');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
    } finally {
      await browser.close();
      await server.close();
    }
  });

  test('the page\'s HTML starts the WebAssembly\'s download, and the program uses that one', async () => {
    // A server that lets nothing be kept, and no service worker: a second request for the
    // WebAssembly would reach the server.
    const server = await h.startServer(h.siteDir());
    const browser = await h.launchChromium();
    try {
      const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, serviceWorkers: 'block' });
      const page = await context.newPage();
      await h.openGame(page, server.url);
      const wasmRequests = server.responses.filter((response) => response.path === 'nubello_web.wasm');
      assert.equal(wasmRequests.length, 1, 'the WebAssembly is asked for once');
      const entries = await page.evaluate(() => performance.getEntriesByType('resource')
        .filter((entry) => new URL(entry.name).pathname === '/nubello_web.wasm')
        .map((entry) => ({ initiator: entry.initiatorType, address: entry.name })));
      assert.equal(entries.length, 1, JSON.stringify(entries));
      assert.equal(entries[0].initiator, 'link', 'its download was started by the page\'s preload');
      const preloaded = await page.evaluate(() =>
        document.querySelector('link[rel="preload"][as="fetch"]').href);
      assert.equal(entries[0].address, preloaded, 'at the address the page preloads');
      await context.close();
    } finally {
      await browser.close();
      await server.close();
    }
  });

  // How many bytes a first visit sends is a performance figure: bench/web_load.mjs measures it
  // against the budget in bench/targets.py; this test checks that nothing is fetched twice.
  test('a first visit through the site\'s server asks for no address twice', async () => {
    const server = await h.startSiteServer(h.siteDir());
    const relay = await h.startCountingRelay(server.port);
    const browser = await h.launchChromium();
    try {
      // No request routing: Playwright turns the HTTP cache off while it routes, and the
      // service worker's precache is to be answered from it.
      const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
      const page = await context.newPage();
      await h.openGame(page, relay.url);
      // Until the service worker has kept every file of the site.
      await h.waitUntil(page, async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return Boolean(registration && registration.active && registration.active.state === 'activated');
      }, null, { timeoutMs: 300000 });
      const counts = new Map();
      for (const address of relay.requests) counts.set(address, (counts.get(address) || 0) + 1);
      const twice = [...counts].filter(([, count]) => count > 1);
      assert.deepEqual(twice, [], `every address is asked for once: ${relay.requests.join(' ')}`);
      assert.equal(relay.requests.filter((address) => address.startsWith('/nubello_web.wasm')).length, 1,
        'the WebAssembly reaches the browser once');
      assert.ok(relay.requests.includes('/sw.js'), 'the service worker was fetched');
      console.log(`a first visit transferred ${relay.counter.bytes} bytes`);
      await context.close();
    } finally {
      await browser.close();
      await relay.close();
      await server.close();
    }
  });
});
