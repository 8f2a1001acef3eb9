// The smoke test of engine_smoke.mjs in Debian's Firefox ESR, headless, driven by npm's
// puppeteer-core over WebDriver BiDi with a profile of its own.
import fs from 'node:fs';
import { describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import * as h from './harness.mjs';
import { playSmoke } from './engine_smoke.mjs';

const FIREFOX = '/usr/bin/firefox-esr';

describe('Firefox ESR', () => {
  test('the page starts the game, takes a mouse answer, reads aloud and plays offline', async () => {
    const server = await h.startServer(h.siteDir());
    const profile = h.temporaryProfile();
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      userDataDir: profile.dir,
      defaultViewport: { width: 1440, height: 900 },
      extraPrefsFirefox: {
        // No traffic of its own: no updates, telemetry or remote settings.
        'app.update.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.enabled': false,
        'network.captive-portal-service.enabled': false,
        'services.settings.server': 'http://127.0.0.1:9/',
      },
    });
    try {
      const page = (await browser.pages())[0] || await browser.newPage();
      page.setDefaultTimeout(90000);
      const driver = {
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        click: (selector) => page.click(selector),
        clickAt: (x, y) => page.mouse.click(x, y),
        pressEscape: () => page.keyboard.press('Escape'),
        screenshot: (file) => page.screenshot({ path: file }),
      };
      await playSmoke(driver, { name: 'firefox', url: server.url, stopServer: () => server.close() });
    } finally {
      await browser.close();
      await server.close();
      profile.remove();
    }
  });
});
