// The session log in the browser: written by the program into the folder the page keeps in
// the browser's storage, downloadable from the start screen, and still there after a reload
// and in a new browser on the same profile.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// Plays one answer and leaves with Esc, which writes one stopped row.
async function playOneAnswer(page) {
  await h.startFromPage(page);
  await page.keyboard.press('Space');
  await h.waitForToast(page);
  await page.keyboard.press('Escape');
  await h.waitForMenu(page);
}

describe('the session log in the browser', () => {
  test('before any session the download button says there is no log and downloads nothing', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      const downloads = [];
      page.on('download', (download) => downloads.push(download));
      await h.openGame(page, server.url);
      await h.clickButton(page, '#download-button');
      await page.waitForFunction(() => document.getElementById('download-message').textContent !== '');
      assert.equal(await page.textContent('#download-message'),
        '아직 저장된 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.');
      assert.equal(downloads.length, 0);
    });
  });

  test('a session row is downloadable and survives a reload and a new browser', async () => {
    const profile = h.temporaryProfile();
    let browser = null;
    try {
      browser = await h.openContext({ profileDir: profile.dir });
      let page = browser.page;
      await h.openGame(page, server.url);
      await playOneAnswer(page);
      const download = await h.downloadLog(page);
      assert.equal(download.name, h.LOG_NAME);
      assert.match(download.text, /\r\n$/, 'rows end with CR LF');
      const rows = h.parseLog(download.text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(rows[0].language, 'ko');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 1);
      assert.equal(await page.textContent('#download-message'), '기록을 내려받았습니다.');
      assert.equal(await h.waitUntilStored(page, 1), download.text);

      await page.reload();
      await h.openGame(page, server.url);
      assert.equal((await h.downloadLog(page)).text, download.text, 'the row is back after a reload');
      await browser.close();

      browser = await h.openContext({ profileDir: profile.dir });
      page = browser.page;
      await h.openGame(page, server.url);
      assert.equal((await h.downloadLog(page)).text, download.text, 'the row is back in a new browser');
      await playOneAnswer(page);
      const both = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(both.length, 2, 'a later session appends its own row');
      assert.deepEqual(both[0], rows[0]);
    } finally {
      if (browser) await browser.close().catch(() => {});
      profile.remove();
    }
  });
});
