// The page's security policy in Chromium: only the site's own scripts run, an inline script,
// a script from another origin and eval are refused and reported, and under that policy
// the game still loads and plays with nothing else refused.
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// A second server on another port of 127.0.0.1, so another origin, that would serve a script.
async function startForeignServer() {
  const requests = [];
  const foreign = http.createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end('window.__foreignRan = true;');
  });
  await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${foreign.address().port}/`,
    requests,
    close: () => new Promise((resolve) => { foreign.close(resolve); foreign.closeAllConnections(); }),
  };
}

// Runs before the page's scripts: keeps every policy violation the page reports.
function recordViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.__violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
  });
}

describe('the security policy', () => {
  test('the page names its policy: its own origin only, WebAssembly allowed, nothing inline or evaluated', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      await h.openGame(browser.page, server.url);
      const policy = await browser.page.evaluate(() =>
        document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
      const directives = Object.fromEntries(policy.split(';').map((part) => part.trim().split(/\s+/))
        .map(([name, ...values]) => [name, values]));
      assert.deepEqual(directives['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
      for (const name of ['default-src', 'img-src', 'font-src', 'connect-src']) {
        assert.deepEqual(directives[name], ["'self'"], name);
      }
      // Styles: the site's own sheets, and the one style block of the caregiver's report the
      // program writes (shown in a frame that inherits this policy), by its hash.
      const reportStyle = execFileSync('/usr/bin/python3', [path.join(h.SOURCE_DIR, 'scripts', 'report_style_hash.py'),
        path.join(h.SOURCE_DIR, 'record', 'progress_report.cpp')], { encoding: 'utf8' }).trim();
      assert.deepEqual(directives['style-src'], ["'self'", reportStyle]);
      assert.deepEqual(directives['object-src'], ["'none'"]);
    });
  });

  test('an inline script, a script from another origin and eval are refused and reported; the game plays', async () => {
    const foreign = await startForeignServer();
    try {
      await h.withBrowser(h.openContext(), async (browser) => {
        const { page } = browser;
        await browser.context.addInitScript(recordViolations);
        await h.openGame(page, server.url);
        assert.deepEqual(await page.evaluate(() => window.__violations), [], 'loading the game breaks no rule');

        const refused = await page.evaluate(async (foreignScript) => {
          const inline = document.createElement('script');
          inline.textContent = 'window.__inlineRan = true;';
          document.body.append(inline);
          const outside = document.createElement('script');
          outside.src = foreignScript;
          const loaded = new Promise((resolve) => {
            outside.addEventListener('load', () => resolve('loaded'));
            outside.addEventListener('error', () => resolve('refused'));
          });
          document.body.append(outside);
          // Later, from the page's own task queue: code run by the test directly is exempt.
          const evaluated = await new Promise((resolve) => setTimeout(() => {
            try {
              resolve(window['ev' + 'al']('1 + 1'));
            } catch (error) {
              resolve(error.name);
            }
          }, 0));
          return { outside: await loaded, inlineRan: window.__inlineRan === true,
            foreignRan: window.__foreignRan === true, evaluated };
        }, `${foreign.url}evil.js`);
        assert.deepEqual(refused, { outside: 'refused', inlineRan: false, foreignRan: false, evaluated: 'EvalError' });
        assert.deepEqual(foreign.requests, [], 'the other origin is never asked');
        await page.waitForFunction(() => window.__violations.length >= 3);
        const violations = await page.evaluate(() => window.__violations);
        assert.deepEqual(violations.map((violation) => violation.directive).sort(),
          ['script-src', 'script-src-elem', 'script-src-elem']);
        assert.deepEqual(violations.map((violation) => violation.blocked).sort(),
          ['eval', `${foreign.url}evil.js`, 'inline'].sort());

        // The game is unharmed: a question, an answer by mouse on the canvas, the feedback, Esc.
        await h.startFromPage(page);
        const [, answer] = await h.blockBoxes(page);
        await page.mouse.click(answer.client.x + answer.client.width / 2, answer.client.y + answer.client.height / 2);
        assert.notEqual(await h.waitForToast(page), '');
        await page.keyboard.press('Escape');
        await h.waitForMenu(page);
        assert.equal((await page.evaluate(() => window.__violations)).length, 3, 'playing breaks no rule');
      });
    } finally {
      await foreign.close();
    }
  });
});
