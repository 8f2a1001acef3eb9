// axe-core's audit (WCAG 2 A and AA, and its best practices) on the real page, screen by
// screen: the start screen, a question with the read-aloud controls, the same while reading,
// the level dialog and the guide dialog. (The update notice is audited where it shows for
// real, in offline_app.test.mjs.)
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

describe('the accessibility audit', () => {
  test('no screen of the page breaks a rule', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await browser.context.addInitScript(h.standInSpeech, { voices: [{ name: 'Stand-in Korean', lang: 'ko-KR' }] });
      await h.openGame(page, server.url);
      const screens = [
        ['the start screen', async () => {}],
        ['a question with the read-aloud controls', async () => {
          await h.startFromPage(page);
          await page.waitForSelector('#read-aloud', { state: 'visible' });
        }],
        ['a question being read aloud', async () => {
          await page.click('#read-aloud-button');
          await page.waitForFunction(() => document.getElementById('read-aloud-label').textContent === '멈추기');
        }],
        ['the level dialog', async () => {
          for (let question = 1; question <= 4; question += 1) {
            await h.waitForQuestion(page, 1, question);
            await page.keyboard.press('Space');
            await h.waitForToast(page);
          }
          await h.waitForModal(page, 'ROUND CLEAR');
        }],
        ['the guide dialog', async () => {
          await page.click('#modal-secondary');
          await h.waitForMenu(page);
          await page.keyboard.press('i');
          await h.waitForModal(page, 'GUIDE');
        }],
      ];
      for (const [name, show] of screens) {
        await show();
        assert.deepEqual(await h.accessibilityViolations(page), [], name);
      }
    });
  });
});
