// Loads the browser build's page in headless Chromium, served from 127.0.0.1 by the site's
// own server (web/site/serve.sh: npm's http-server with the precompressed copies, as
// `./run.sh web` serves it), and reports for each first load (a fresh browser context, up to
// network idle after the program's first state): `bytes`, the response bodies the page
// fetched as they were transferred (compressed where the server compressed them);
// `wire_bytes`, every byte the server sent, headers and the service worker's own fetches
// included (counted by a relay between browser and server); the milliseconds from navigation
// to the first call of window.__quarnGameUi.setState (wrapped by an init script before the
// page runs); and each file's transferred size, decoded size, when its request started
// (`started_ms`) and when it had arrived (`arrived_ms`), in ms after navigation.
//   node bench/web_load.mjs SITE_DIR [RUNS]      prints one JSON object on standard output
import fs from 'node:fs';
import path from 'node:path';
// The browser tests' helpers and Chromium (playwright-core from tests/web/node_modules).
import { launchChromium, startCountingRelay, startSiteServer } from '../tests/web/harness.mjs';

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

async function loadOnce(browser, relay) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  // No request routing here: Playwright turns the HTTP cache off while it routes, and the
  // service worker's first precache is meant to come from that cache. The page's policy and
  // Chromium's switches keep every request on this machine.
  await context.addInitScript(wrapSetState);
  const page = await context.newPage();
  const fetched = [];
  page.on('requestfinished', (request) => fetched.push(request));
  relay.counter.bytes = 0;
  await page.goto(relay.url);
  await page.waitForFunction(() => window.__benchFirstStateMs !== null, null,
    { timeout: FIRST_STATE_TIMEOUT_MS, polling: 50 });
  const firstStateMs = await page.evaluate(() => window.__benchFirstStateMs);
  await page.waitForLoadState('networkidle');
  // The service worker's first precache may still be running at network idle: its bytes
  // count once it has kept every file and taken the page over.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
    { timeout: FIRST_STATE_TIMEOUT_MS, polling: 100 });
  // When each file was asked for and when it had arrived, in ms after navigation, to see
  // what the first state waits for.
  const arrived = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((entry) => [new URL(entry.name).pathname, Math.round(entry.responseEnd)])));
  const started = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((entry) => [new URL(entry.name).pathname, Math.round(entry.startTime)])));
  const decoded = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((entry) => [new URL(entry.name).pathname, entry.decodedBodySize])));
  const files = [];
  for (const request of fetched) {
    const response = await request.response();
    const { responseBodySize } = await request.sizes();
    const urlPath = new URL(request.url()).pathname;
    files.push({
      path: urlPath, bytes: responseBodySize, decoded_bytes: decoded[urlPath] ?? null,
      encoding: (response && (await response.allHeaders())['content-encoding']) || 'identity',
      started_ms: started[urlPath] ?? null, arrived_ms: arrived[urlPath] ?? null,
    });
  }
  const wireBytes = relay.counter.bytes;
  await context.close();
  return {
    bytes: files.reduce((sum, file) => sum + file.bytes, 0), wire_bytes: wireBytes,
    first_state_ms: firstStateMs, files,
  };
}

async function main() {
  const [siteDir, runsText = '5'] = process.argv.slice(2);
  const runs = Number.parseInt(runsText, 10);
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html')) || !(runs > 0)) {
    process.stderr.write('usage: node bench/web_load.mjs SITE_DIR [RUNS]  (SITE_DIR holds index.html)\n');
    process.exit(2);
  }
  const server = await startSiteServer(siteDir);
  const relay = await startCountingRelay(server.port);
  const browser = await launchChromium();
  try {
    const loads = [];
    for (let i = 0; i < runs; i += 1) loads.push(await loadOnce(browser, relay));
    process.stdout.write(JSON.stringify({ loads }) + '\n');
  } finally {
    await browser.close();
    await relay.close();
    await server.close();
  }
}

await main();
