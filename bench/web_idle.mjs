// Measures how busy the browser build keeps the page's main thread on each still screen:
// Chromium's own task-time metric (Performance.getMetrics, TaskDuration: the time the main
// thread spent running tasks) over a window of wall time, after a warm-up, one fresh page
// per run. Screens: the start screen, a question waiting for an answer, the guide dialog and
// the level score dialog.
//   node bench/web_idle.mjs SITE_DIR [RUNS] [SCREEN...]   prints one JSON object on stdout
import fs from 'node:fs';
import path from 'node:path';
// The browser tests' static server, Chromium and page readers (tests/web/harness.mjs).
import * as h from '../tests/web/harness.mjs';

const WARM_UP_MS = 1000;
const WINDOW_MS = 5000;
const SCREENS = ['start', 'question', 'guide', 'level'];

// From a freshly loaded page on its start screen to `screen`.
async function goToScreen(page, screen) {
  if (screen === 'start') return;
  if (screen === 'guide') {
    await page.keyboard.press('i');
    await h.waitForModal(page, 'GUIDE');
    return;
  }
  await h.startFromPage(page);
  if (screen === 'question') return;
  for (let question = 1; question <= 4; question += 1) {
    await page.keyboard.press('Space');
    await h.waitForToast(page);
    if (question < 4) await h.waitForQuestion(page, 1, question + 1);
  }
  await h.waitForModal(page, 'ROUND CLEAR');
}

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const found = metrics.find((metric) => metric.name === 'TaskDuration');
  if (!found) throw new Error('Chromium reports no TaskDuration metric');
  return found.value;
}

// The share of wall time, in percent, that the page's main thread spent in tasks.
async function busyPercent(browser, server, screen) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  try {
    context.setDefaultTimeout(90000);
    await context.route('**/*', (route) => {
      const target = new URL(route.request().url());
      return target.hostname === '127.0.0.1' || target.protocol === 'data:' || target.protocol === 'blob:'
        ? route.continue() : route.abort();
    });
    const page = await context.newPage();
    await h.openGame(page, server.url);
    await goToScreen(page, screen);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.waitForTimeout(WARM_UP_MS);
    const startTask = await taskSeconds(cdp);
    const start = performance.now();
    await new Promise((resolve) => setTimeout(resolve, WINDOW_MS));
    const endTask = await taskSeconds(cdp);
    const elapsedS = (performance.now() - start) / 1000;
    return (100 * (endTask - startTask)) / elapsedS;
  } finally {
    await context.close();
  }
}

async function main() {
  const [siteDir, runsText = '3', ...wanted] = process.argv.slice(2);
  const runs = Number.parseInt(runsText, 10);
  const screens = wanted.length > 0 ? wanted : SCREENS;
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html')) || !(runs > 0) ||
      screens.some((screen) => !SCREENS.includes(screen))) {
    process.stderr.write(`usage: node bench/web_idle.mjs SITE_DIR [RUNS] [${SCREENS.join('|')}...]\n`);
    process.exit(2);
  }
  const server = await h.startServer(siteDir);
  const browser = await h.launchChromium();
  try {
    const busy = Object.fromEntries(screens.map((screen) => [screen, []]));
    // Screens alternate within each round, so that a change in the machine's load touches
    // every screen alike.
    for (let run = 0; run < runs; run += 1) {
      for (const screen of screens) busy[screen].push(await busyPercent(browser, server, screen));
    }
    process.stdout.write(JSON.stringify({ window_ms: WINDOW_MS, busy_percent: busy }) + '\n');
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
