// The site as an installable app in Chromium: a valid manifest with its icons, a service
// worker that controls the page after one visit and keeps every file, the game started,
// played by touch and its log kept with the server stopped, a new version announced only on
// the start screen and switched to with its button, and persistent storage asked for.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import * as h from './harness.mjs';
import { SERVICE_WORKER, siteVersions, writeServiceWorker } from '../../web/site/make_site.mjs';

// Waits until the service worker controls the page and has finished precaching (which
// takes minutes on a machine loaded with other builds).
async function waitForController(page) {
  await h.waitUntil(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(navigator.serviceWorker.controller && registration && registration.active &&
      registration.active.state === 'activated');
  }, null, { timeoutMs: 300000 });
}

// The site's files as the service worker's precache holds them, by path.
async function precachedPaths(page) {
  return page.evaluate(async () => {
    const paths = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const request of await cache.keys()) {
        const url = new URL(request.url);
        paths.push(url.pathname.replace(/^\//, ''));
      }
    }
    return paths.sort();
  });
}

// Every file a visit may need: the site less the compressed copies and the worker itself.
function siteFiles(dir) {
  return fs.readdirSync(dir)
    .filter((name) => !name.endsWith('.br') && !name.endsWith('.gz') && name !== SERVICE_WORKER).sort();
}

function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nubello-site-'));
  fs.cpSync(h.siteDir(), dir, { recursive: true });
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

describe('the installable app', () => {
  test('the manifest names the game in Korean, and its icons are the sizes it declares', async () => {
    const server = await h.startServer(h.siteDir());
    // A profile of its own: Chromium installs no app from a private window.
    const profile = h.temporaryProfile();
    try {
      await h.withBrowser(h.openContext({ profileDir: profile.dir }), async (browser) => {
        const { page } = browser;
        await h.openGame(page, server.url);
        const cdp = await browser.context.newCDPSession(page);
        const { url: manifestUrl, errors, data } = await cdp.send('Page.getAppManifest');
        assert.ok(manifestUrl.endsWith('/manifest.webmanifest'), manifestUrl);
        assert.deepEqual(errors, [], 'the browser finds no fault in the manifest');
        const manifest = JSON.parse(data);
        const page_ = await page.evaluate(() => ({
          theme: document.querySelector('meta[name="theme-color"]').content,
          background: getComputedStyle(document.body).backgroundColor,
          lang: document.documentElement.lang,
        }));
        assert.equal(manifest.name, '누벨로');
        assert.equal(manifest.lang, page_.lang);
        assert.equal(manifest.display, 'standalone');
        assert.equal(new URL(manifest.start_url, manifestUrl).href, server.url);
        assert.equal(manifest.theme_color, page_.theme);
        const hex = manifest.background_color.match(/^#(..)(..)(..)$/).slice(1).map((part) => parseInt(part, 16));
        assert.equal(page_.background, `rgb(${hex.join(', ')})`, 'the background colour is the page\'s');

        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], 'Chromium would install it');

        const pngs = manifest.icons.filter((icon) => icon.type === 'image/png');
        assert.deepEqual([...new Set(pngs.map((icon) => icon.sizes))].sort(), ['192x192', '512x512']);
        for (const icon of pngs) {
          const drawn = await page.evaluate(async (src) => {
            const image = new Image();
            image.src = src;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = image.naturalWidth;
            canvas.height = image.naturalHeight;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            const corner = [...context.getImageData(0, 0, 1, 1).data];
            const middle = [...context.getImageData(image.naturalWidth / 2, image.naturalHeight / 2, 1, 1).data];
            return { size: `${image.naturalWidth}x${image.naturalHeight}`, corner, middle };
          }, new URL(icon.src, manifestUrl).href);
          assert.equal(drawn.size, icon.sizes, `${icon.src} is the size the manifest gives`);
          assert.deepEqual(drawn.corner, [0x5b, 0x3f, 0x8c, 255], `${icon.src} fills its square (safe for masks)`);
          assert.notDeepEqual(drawn.middle, drawn.corner, `${icon.src} has a drawing in its middle`);
        }
        assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'one icon may be cropped by launchers');
      });
    } finally {
      await server.close();
      profile.remove();
    }
  });

  test('after one visit the game starts, takes a touch answer and keeps its log with the server stopped', async () => {
    const profile = h.temporaryProfile();
    let server = await h.startServer(h.siteDir());
    const port = new URL(server.url).port;
    let browser = await h.openContext({ profileDir: profile.dir, hasTouch: true });
    let page = browser.page;
    try {
      await page.addInitScript(() => {
        window.__persistAsked = 0;
        if (navigator.storage) {
          navigator.storage.persisted = async () => false;
          navigator.storage.persist = async () => { window.__persistAsked += 1; return true; };
        }
      });
      await h.openGame(page, server.url);
      await waitForController(page);
      assert.deepEqual(await precachedPaths(page), siteFiles(h.siteDir()), 'every file of the site is kept');
      await page.waitForFunction(() => window.__persistAsked === 1);

      // The browser closes; the server stops; the player comes back to the same address.
      await server.close();
      await browser.close();
      browser = await h.openContext({ profileDir: profile.dir, hasTouch: true });
      page = browser.page;
      await h.openGame(page, `http://127.0.0.1:${port}/`);
      assert.ok(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 'the worker serves the page');
      await h.startFromPage(page);
      const [, answer] = await h.blockBoxes(page);
      await page.touchscreen.tap(answer.client.x + answer.client.width / 2, answer.client.y + answer.client.height / 2);
      assert.notEqual(await h.waitForToast(page), '');
      await h.screenshot(page, 'offline-game');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      // Still without a server, a reload reads the row back from the browser's storage.
      await page.reload();
      await page.waitForFunction(() => !document.getElementById('menu').hidden);
      await page.waitForFunction(() => document.getElementById('loading').hidden);
      const log = await h.downloadLog(page);
      const rows = h.parseLog(log.text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 1, 'the touch answer counts');
      assert.deepEqual(browser.foreign, []);
    } finally {
      await browser.close();
      await server.close();
      profile.remove();
    }
  });

  test('a new version is announced on the start screen only, and its button reloads into it', async () => {
    const site = copySite();
    const server = await h.startServer(site.dir);
    try {
      await h.withBrowser(h.openContext(), async (browser) => {
        const { page } = browser;
        await h.openGame(page, server.url);
        await waitForController(page);
        await h.startFromPage(page);

        // A new version of the page is published while a question is shown.
        const indexFile = path.join(site.dir, 'index.html');
        fs.writeFileSync(indexFile, fs.readFileSync(indexFile, 'utf8').replace('<html lang="ko">', '<html lang="ko" data-test-version="2">'));
        await writeServiceWorker(site.dir, siteVersions(site.dir));
        await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await h.waitUntil(page, async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting));
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
        assert.equal(await page.isVisible('#update-notice'), false, 'no notice during a question');
        await page.keyboard.press('Space');
        await h.waitForToast(page);
        assert.equal(await page.isVisible('#update-notice'), false, 'no notice during the feedback');

        await page.keyboard.press('Escape');
        await h.waitForMenu(page);
        await page.waitForSelector('#update-notice', { state: 'visible' });
        assert.equal(await page.textContent('#update-text'), '새 버전이 준비되었습니다.');
        const placed = await page.evaluate(() => {
          const frame = document.getElementById('frame').getBoundingClientRect();
          return [...document.querySelectorAll('#menu > *:not([hidden])')].map((node) => {
            const box = node.getBoundingClientRect();
            return { id: node.id, inside: box.top >= frame.top && box.bottom <= frame.bottom };
          });
        });
        assert.deepEqual(placed.filter((part) => !part.inside), [], 'the whole start screen fits, notice and all');
        assert.notEqual((await h.shown(page)).focused, 'update-button', 'the notice takes no keyboard focus');
        assert.deepEqual(await h.accessibilityViolations(page), []);
        await h.screenshot(page, 'update-notice');

        await Promise.all([page.waitForNavigation(), page.click('#update-button')]);
        await page.waitForFunction(() => document.documentElement.dataset.testVersion === '2');
        await page.waitForFunction(() => !document.getElementById('menu').hidden && document.getElementById('loading').hidden);
        assert.equal(await page.isVisible('#update-notice'), false, 'the new version is the one running');
        assert.equal(await page.evaluate(async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting)), false);
      });
    } finally {
      await server.close();
      site.remove();
    }
  });
});
