// Loading the site: everything from the site itself, progress shown to the end, the sizes
// of what a first visit transfers, and a plain message when the program cannot be loaded.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import * as h from './harness.mjs';

const FAILURE_TEXT = '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.';

describe('loading the site', () => {
  test('a first visit loads only from the site, shows full progress, and its sizes are recorded', async () => {
    const server = await h.startServer(h.siteDir());
    try {
      await h.withBrowser(h.openContext(), async (browser) => {
        await h.openGame(browser.page, server.url);
        assert.deepEqual(browser.foreign, [], 'nothing is requested from other hosts');
        const failed = server.responses.filter((response) => response.status !== 200);
        assert.deepEqual(failed, [], 'every request of the page is answered');
        const loaded = server.responses.map((response) => response.path);
        for (const file of ['index.html', 'page.css', 'page.js', 'report_dialog.js', 'program_loader.js',
          'nubello_web.js', 'nubello_web.wasm', 'NubelloKorean.woff2']) {
          assert.ok(loaded.includes(file), `${file} is loaded`);
        }
        assert.equal(await browser.page.evaluate(() => document.getElementById('loading-progress').value), 100);
        assert.ok(!browser.consoleLines.some((line) => line.startsWith('누벨로:')), 'the program reports no failure');

        const site = h.siteDir();
        const files = fs.readdirSync(site).sort().map((name) => [name, fs.statSync(path.join(site, name)).size]);
        const transferred = server.responses.reduce((sum, response) => sum + response.bytes, 0);
        const lines = [
          ...files.map(([name, size]) => `${name}\t${size}`),
          `site total\t${files.reduce((sum, [, size]) => sum + size, 0)}`,
          `first visit transferred\t${transferred}`,
        ];
        fs.writeFileSync(path.join(site, '..', 'site-sizes.txt'), lines.join('\n') + '\n');
        for (const line of lines) console.log(line);
      });
    } finally {
      await server.close();
    }
  });

  for (const missing of ['nubello_web.wasm', 'nubello_web.js']) {
    test(`without ${missing} the page says in Korean that the game could not be loaded`, async () => {
      const server = await h.startServer(h.siteDir(), { missing: [missing] });
      try {
        await h.withBrowser(h.openContext(), async (browser) => {
          const { page } = browser;
          await page.goto(server.url);
          await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'));
          const shown = await page.evaluate(() => ({
            message: document.getElementById('loading-text').textContent,
            reload: !document.getElementById('reload-button').hidden,
            focused: document.activeElement.id,
            menu: !document.getElementById('menu').hidden,
          }));
          assert.deepEqual(shown, { message: FAILURE_TEXT, reload: true, focused: 'reload-button', menu: false });
          if (missing === 'nubello_web.wasm') await h.screenshot(page, 'load-failure');
        });
      } finally {
        await server.close();
      }
    });
  }
});
