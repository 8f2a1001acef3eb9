// Loads the browser build's page in headless Chromium, served from 127.0.0.1, and reports
// for each load: the bytes of every response body the page fetched (its first load, up to
// network idle after the program's first state; counted by the server as it sends them), the
// milliseconds from navigation to the first call of window.__quarnGameUi.setState (wrapped by
// an init script before the page runs), and when each fetched file had arrived.
//   node bench/web_load.mjs SITE_DIR [RUNS]      prints one JSON object on standard output
import fs from 'node:fs';
import path from 'node:path';
// The browser tests' static server and Chromium (playwright-core from tests/web/node_modules).
import { launchChromium, startServer } from '../tests/web/harness.mjs';

// A loaded machine starts the program slowly; nothing here is a pass or fail on time.
const FIRST_STATE_TIMEOUT_MS = 120000;

// Runs in the page before its own scripts: whatever object the page stores as
// window.__quarnGameUi gets its setState wrapped so that the first call's time is kept.
function wrapSetState() {
  let ui;
  window.__benchFirstStateMs = null;
  Object.defineProperty(window, '__quarnGameUi', {
    configurable: true,
    enumerable: true,
    get() { return ui; },
    set(value) {
      ui = value;
      if (value && typeof value.setState === 'function') {
        const original = value.setState;
        value.setState = function setState(...args) {
          if (window.__benchFirstStateMs === null) window.__benchFirstStateMs = performance.now();
          return original.apply(this, args);
        };
      }
    },
  });
}

async function loadOnce(browser, server) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  // Only this machine's server is reached; anything else would not be a first load of ours.
  await context.route('**/*', (route) => {
    const target = new URL(route.request().url());
    return target.hostname === '127.0.0.1' || target.protocol === 'data:' || target.protocol === 'blob:'
      ? route.continue() : route.abort();
  });
  await context.addInitScript(wrapSetState);
  const page = await context.newPage();
  server.responses.length = 0;
  await page.goto(server.url);
  await page.waitForFunction(() => window.__benchFirstStateMs !== null, null,
    { timeout: FIRST_STATE_TIMEOUT_MS, polling: 50 });
  const firstStateMs = await page.evaluate(() => window.__benchFirstStateMs);
  await page.waitForLoadState('networkidle');
  // When each file had arrived, in ms after navigation, to see what the first state waits for.
  const arrived = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((entry) => [new URL(entry.name).pathname, Math.round(entry.responseEnd)])));
  // The server names files relative to the site, with the page itself as index.html.
  const urlPath = (file) => (file === 'index.html' ? '/' : `/${file}`);
  const files = server.responses.map((file) => ({
    path: urlPath(file.path), bytes: file.bytes, arrived_ms: arrived[urlPath(file.path)] ?? null,
  }));
  await context.close();
  return { bytes: files.reduce((sum, file) => sum + file.bytes, 0), first_state_ms: firstStateMs, files };
}

async function main() {
  const [siteDir, runsText = '5'] = process.argv.slice(2);
  const runs = Number.parseInt(runsText, 10);
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html')) || !(runs > 0)) {
    process.stderr.write('usage: node bench/web_load.mjs SITE_DIR [RUNS]  (SITE_DIR holds index.html)\n');
    process.exit(2);
  }
  const server = await startServer(siteDir);
  const browser = await launchChromium();
  try {
    const loads = [];
    for (let i = 0; i < runs; i += 1) loads.push(await loadOnce(browser, server));
    process.stdout.write(JSON.stringify({ loads }) + '\n');
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
