// What the browser tests share: a static server for the built site on 127.0.0.1 that
// records every response, the site's own server (web/site/serve.sh), Debian's Chromium
// through playwright-core, readers for what the real page shows (status bar, message,
// dialog, texts over the canvas, canvas pixels), an axe-core audit and a stand-in voice.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const LOGICAL_WIDTH = 1440;
// The press guard, the same time in the page and in the program: pointer presses on a page
// button within this time after one of them acted do nothing; the canvas takes none this long
// after a screen of the page closed; and the program takes no press on the canvas this soon
// after its own screen changed (the second click of a double-click). A test's press that is
// to be judged on its own waits that long after the screen it presses on appeared.
export const PRESS_GUARD_MS = 300;
export const LOGICAL_HEIGHT = 900;
export const LOG_NAME = 'orbela_75_theory_of_mind_sessions.csv';
export const LOG_COLUMNS = ['game', 'status', 'started_at', 'ended_at', 'duration_seconds',
  'language', 'levels_cleared', 'correct_actions', 'wrong_actions', 'hints_used', 'restarts',
  'score'];
export const SOURCE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.md': 'text/markdown; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// The built site, from NUBELLO_WEB_SITE; a clear failure when it was not built.
export function siteDir() {
  const dir = process.env.NUBELLO_WEB_SITE;
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    throw new Error('NUBELLO_WEB_SITE must name the built site (build-web/site with index.html)');
  }
  return dir;
}

// Where screenshots go: NUBELLO_SCREENSHOT_DIR, else build-web/screenshots beside the site.
export function screenshotDir() {
  const dir = process.env.NUBELLO_SCREENSHOT_DIR || path.join(siteDir(), '..', 'screenshots');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Serves `dir` on a free port of 127.0.0.1. `missing` names files answered with 404.
// `responses` lists every answer as { path, status, bytes }.
export async function startServer(dir, { missing = [] } = {}) {
  const responses = [];
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const relative = urlPath === '/' ? 'index.html' : urlPath.replace(/^\/+/, '');
    const file = path.resolve(dir, relative);
    const inside = file.startsWith(path.resolve(dir) + path.sep);
    if (!inside || missing.includes(relative) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      responses.push({ path: relative, status: 404, bytes: 0 });
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    responses.push({ path: relative, status: 200, bytes: body.length });
    response.writeHead(200, {
      'Content-Type': MIME_TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    responses,
    // Stops listening and drops open connections, so a browser finds no server at all.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// A port of 127.0.0.1 that nothing listens on now.
export async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// Serves `dir` with npm's http-server as `./run.sh web` does (web/site/serve.sh), or with
// http-server and the switches in `httpServerArgs` instead; resolves once it answers.
export async function startSiteServer(dir, { httpServerArgs = null } = {}) {
  const port = await freePort();
  const command = httpServerArgs
    ? [path.join(SOURCE_DIR, 'web/site/node_modules/.bin/http-server'),
      [dir, '-a', '127.0.0.1', '-p', String(port), ...httpServerArgs]]
    : [path.join(SOURCE_DIR, 'web/site/serve.sh'), [dir, String(port)]];
  const child = spawn(command[0], command[1], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const url = `http://127.0.0.1:${port}/`;
  for (let attempt = 0; ; attempt += 1) {
    if (child.exitCode !== null) throw new Error(`the site server stopped: ${errors}`);
    try {
      const response = await fetch(url);
      await response.arrayBuffer();
      break;
    } catch (error) {
      if (attempt > 600) throw new Error(`the site server did not answer: ${errors}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    url,
    port,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null) resolve();
      else {
        child.once('exit', resolve);
        child.kill();
      }
    }),
  };
}

// A relay on 127.0.0.1 in front of the server on `port`: counts the bytes coming back from
// it (`counter.bytes`, headers included) and lists the address of every request that reached
// it (`requests`, in order; the browser's requests carry no body). What a browser's HTTP
// cache answers never shows here.
export async function startCountingRelay(port) {
  const counter = { bytes: 0 };
  const requests = [];
  const sockets = new Set();
  const relay = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    sockets.add(client);
    sockets.add(upstream);
    let pending = '';
    client.on('data', (chunk) => {
      pending += chunk.toString('latin1');
      for (let end = pending.indexOf('\r\n\r\n'); end >= 0; end = pending.indexOf('\r\n\r\n')) {
        const line = /^(\S+) (\S+) HTTP\//.exec(pending.slice(0, end));
        if (line) requests.push(line[2]);
        pending = pending.slice(end + 4);
      }
    });
    upstream.on('data', (chunk) => { counter.bytes += chunk.length; });
    client.pipe(upstream);
    upstream.pipe(client);
    const drop = () => { client.destroy(); upstream.destroy(); sockets.delete(client); sockets.delete(upstream); };
    client.on('error', drop);
    upstream.on('error', drop);
    client.on('close', drop);
    upstream.on('close', drop);
  });
  const relayPort = await freePort();
  await new Promise((resolve) => relay.listen(relayPort, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${relayPort}/`,
    counter,
    requests,
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      relay.close(resolve);
    }),
  };
}

// Debian's Chromium, headless, without a browser download or any traffic of its own.
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true });
}

// A browser context on Debian's Chromium; a persistent one when `profileDir` is given (so
// IndexedDB survives a reload and a new page). Every request to another host fails the test.
export async function openContext({ viewport = { width: 1440, height: 900 }, hasTouch = false,
  profileDir = null } = {}) {
  const options = { viewport, hasTouch, acceptDownloads: true };
  let browser = null;
  let context;
  if (profileDir) {
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true, ...options,
    });
  } else {
    browser = await launchChromium();
    context = await browser.newContext(options);
  }
  // Generous: a loaded machine runs the game's frames slower, and nothing here is timed.
  context.setDefaultTimeout(90000);
  const foreign = [];
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === '127.0.0.1' || url.protocol === 'blob:' || url.protocol === 'data:') {
      return route.continue();
    }
    foreign.push(url.href);
    return route.abort();
  });
  const page = context.pages()[0] || await context.newPage();
  const consoleLines = [];
  const watch = (p) => p.on('console', (message) => consoleLines.push(message.text()));
  watch(page);
  context.on('page', watch);
  return {
    context,
    page,
    foreign,
    consoleLines,
    close: async () => {
      await context.close();
      if (browser) await browser.close();
    },
  };
}

// Runs `use(browser)` on what `opening` gives (a promise of openContext's answer, or of a
// wrapper's that also has close()), and closes it however `use` ends; gives what `use` gave.
export async function withBrowser(opening, use) {
  const browser = await opening;
  try {
    return await use(browser);
  } finally {
    await browser.close();
  }
}

// A temporary profile folder, removed by the returned function.
export function temporaryProfile() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nubello-profile-'));
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// Loads the page and waits until the program has handed over its first state.
export async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading').hidden);
  await page.waitForFunction(() => !document.getElementById('menu').hidden);
}

// Waits until `predicate` (which may be async) gives a true value in the page; Playwright's
// own waiting takes a returned promise as true at once.
export async function waitUntil(page, predicate, arg, { timeoutMs = 90000 } = {}) {
  const giveUp = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(predicate, arg)) return;
    if (Date.now() > giveUp) throw new Error(`gave up waiting for ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// What the page shows now, read from its DOM.
export async function shown(page) {
  return page.evaluate(() => {
    const visible = (id) => {
      const node = document.getElementById(id);
      return !node.hidden && node.getClientRects().length > 0;
    };
    const lines = (id) => [...document.getElementById(id).children].map((node) => node.textContent);
    const button = (id) => {
      const node = document.getElementById(id);
      return node.hidden ? null : node.textContent;
    };
    return {
      menu: visible('menu'),
      hud: visible('hud'),
      modal: visible('modal-backdrop'),
      leftLines: lines('hud-left'),
      centerLine: document.getElementById('hud-center').textContent,
      rightLines: lines('hud-right'),
      toast: document.getElementById('toast').textContent,
      kicker: document.getElementById('modal-kicker').textContent,
      title: document.getElementById('modal-title').textContent,
      body: document.getElementById('modal-body').textContent,
      modalLines: lines('modal-lines'),
      primary: button('modal-primary'),
      secondary: button('modal-secondary'),
      blocks: [...document.querySelectorAll('#blocks .block')].map((node) => node.textContent),
      canvasBlocked: document.getElementById('canvas').classList.contains('blocked'),
      focused: document.activeElement ? document.activeElement.id : '',
    };
  });
}

// Waits until the status bar shows question `question` of level `level` with no message,
// and the canvas takes presses.
export async function waitForQuestion(page, level, question) {
  await page.waitForFunction(([wantLevel, wantQuestion]) => {
    const left = [...document.getElementById('hud-left').children].map((node) => node.textContent);
    return !document.getElementById('hud').hidden && left[0] === `단계 ${wantLevel}` &&
      left[1] === `문항 ${wantQuestion} / 4` && document.getElementById('toast').textContent === '' &&
      document.querySelectorAll('#blocks .block').length === 5 &&
      !document.getElementById('canvas').classList.contains('blocked');
  }, [level, question]);
}

export async function waitForToast(page) {
  await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
  return page.evaluate(() => document.getElementById('toast').textContent);
}

export async function waitForModal(page, kicker) {
  await page.waitForFunction((want) => !document.getElementById('modal-backdrop').hidden &&
    document.getElementById('modal-kicker').textContent === want, kicker);
}

export async function waitForMenu(page) {
  await page.waitForFunction(() => !document.getElementById('menu').hidden &&
    document.getElementById('hud').hidden && document.getElementById('modal-backdrop').hidden);
}

// Waits until a press on the canvas is no longer taken for the tail of a double-click.
export async function waitOutPressGuard(page) {
  await page.waitForTimeout(PRESS_GUARD_MS + 100);
}

// When each page last had one of its buttons clicked through clickButton.
const lastButtonClick = new WeakMap();

// Clicks a page button as a person would (with the finger when `tap` is set): not within the
// press guard of the last button pressed on this page, which the page would take for the
// second click of a double-click.
export async function clickButton(page, selector, { tap = false } = {}) {
  const since = Date.now() - (lastButtonClick.get(page) ?? -Infinity);
  if (since < PRESS_GUARD_MS + 50) await page.waitForTimeout(PRESS_GUARD_MS + 50 - since);
  if (tap) await page.tap(selector);
  else await page.click(selector);
  lastButtonClick.set(page, Date.now());
}

// Waits until the page lets pointer presses through to the canvas.
export async function waitForCanvasPresses(page) {
  await page.waitForFunction(() => !document.getElementById('canvas').classList.contains('blocked'));
}

// Starts a game with the page's start button and waits for its first question.
export async function startFromPage(page) {
  await clickButton(page, '#start-button');
  await waitForQuestion(page, 1, 1);
}

// The texts over the canvas with their client rectangles and the logical rectangles the
// page placed them at.
export async function blockBoxes(page) {
  return page.evaluate(() => [...document.querySelectorAll('#blocks .block')].map((node) => {
    const rect = node.getBoundingClientRect();
    return {
      text: node.textContent,
      client: { x: rect.left, y: rect.top, width: rect.width, height: rect.height },
      logical: {
        x: parseFloat(node.style.left), y: parseFloat(node.style.top),
        w: parseFloat(node.style.width), h: parseFloat(node.style.height),
      },
    };
  }));
}

export async function canvasRect(page) {
  return page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
  });
}

// A logical point of the game's screen in client pixels of the page.
export function toClient(rect, x, y) {
  return { x: rect.x + (x * rect.width) / LOGICAL_WIDTH, y: rect.y + (y * rect.height) / LOGICAL_HEIGHT };
}

// Canvas pixels [r, g, b] at logical points, read from the canvas itself.
export async function canvasPixels(page, points) {
  return page.evaluate((wanted) => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d');
    return wanted.map(([x, y]) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)]);
  }, points);
}

// Presses the page's download button and gives the downloaded log's text.
export async function downloadLog(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), clickButton(page, '#download-button')]);
  const file = await download.path();
  return { name: download.suggestedFilename(), text: fs.readFileSync(file, 'utf8') };
}

// The log's rows as records keyed by column, after checking its header.
export function parseLog(text) {
  const lines = text.split('\r\n');
  if (lines[lines.length - 1] === '') lines.pop();
  if (lines[0] !== LOG_COLUMNS.join(',')) throw new Error(`unexpected log header: ${lines[0]}`);
  return lines.slice(1).map((line) => {
    const fields = line.split(',');
    return Object.fromEntries(LOG_COLUMNS.map((name, index) => [name, fields[index]]));
  });
}

export async function screenshot(page, name) {
  await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });
}

// Puts a counter in front of the page's consumeAction: every action the program takes from
// now on is listed in window.__actionsTaken, and every call (one per frame) counted.
export async function countActions(page) {
  await page.evaluate(() => {
    const ui = window.__quarnGameUi;
    const consume = ui.consumeAction.bind(ui);
    window.__actionsTaken = [];
    window.__framesSeen = 0;
    ui.consumeAction = () => {
      window.__framesSeen += 1;
      const action = consume();
      if (action) window.__actionsTaken.push(action);
      return action;
    };
  });
}

export async function actionsTaken(page) {
  return page.evaluate(() => window.__actionsTaken);
}

// Waits until the program has run `frames` more frames (needs countActions).
export async function waitFrames(page, frames) {
  const seen = await page.evaluate(() => window.__framesSeen);
  await page.waitForFunction((target) => window.__framesSeen >= target, seen + frames);
}

// The files the browser's storage holds for the log folder: path -> text, read straight from
// IndexedDB as a reload would find them.
export async function storedFiles(page) {
  return page.evaluate(async () => {
    const files = {};
    for (const info of await indexedDB.databases()) {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open(info.name);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      try {
        for (const storeName of db.objectStoreNames) {
          const entries = await new Promise((resolve, reject) => {
            const store = db.transaction(storeName, 'readonly').objectStore(storeName);
            const keys = store.getAllKeys();
            const values = store.getAll();
            values.onsuccess = () => resolve(keys.result.map((key, index) => [key, values.result[index]]));
            values.onerror = () => reject(values.error);
          });
          for (const [key, value] of entries) {
            if (value && value.contents) files[String(key)] = new TextDecoder().decode(value.contents);
          }
        }
      } finally {
        db.close();
      }
    }
    return files;
  });
}

// Waits until the browser's storage holds what `wanted(files)` looks for (files as
// storedFiles gives them) and gives what it returned; gives up after `timeoutMs`, saying
// what was stored last.
export async function waitForStored(page, wanted, what, { timeoutMs = 90000 } = {}) {
  const giveUp = Date.now() + timeoutMs;
  for (;;) {
    const files = await storedFiles(page);
    const found = wanted(files);
    if (found) return found;
    if (Date.now() > giveUp) {
      throw new Error(`gave up waiting for ${what}; stored: ${JSON.stringify(files)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The stored session log's text once it holds `rows` rows.
export async function waitUntilStored(page, rows) {
  return waitForStored(page, (files) => {
    const key = Object.keys(files).find((name) => name.endsWith('/' + LOG_NAME));
    return key && parseLog(files[key]).length === rows ? files[key] : null;
  }, `a stored session log of ${rows} rows`);
}

// Waits until the stored file at `path` is exactly `text`.
export async function waitUntilFileStored(page, path, text) {
  await waitForStored(page, (files) => files[path] === text, `${path} stored as ${JSON.stringify(text)}`);
}

// The WCAG A and AA rules and axe-core's best practices, run on the page as it is shown;
// gives the violations as "rule: target" lines.
const AXE_SOURCE = fs.readFileSync(path.join(SOURCE_DIR, 'tests/web/node_modules/axe-core/axe.min.js'), 'utf8');
export async function accessibilityViolations(page) {
  if (!await page.evaluate(() => typeof window.axe === 'object')) await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    return result.violations.map((violation) => ({
      id: violation.id, targets: violation.nodes.map((node) => node.target.join(' ')),
    }));
  });
  return violations.flatMap((violation) => violation.targets.map((target) => `${violation.id}: ${target}`));
}

// Runs in the page before its scripts (an init script): a speech synthesis that speaks
// nothing but records every utterance (text, language, rate, voice), every cancel, and ends
// utterances only when the test says so. `voices` are the voices it offers; with
// `voicesLater` it offers none until window.__speech.addVoices() fires "voiceschanged".
export function standInSpeech({ voices, voicesLater = false }) {
  const record = { spoken: [], cancels: 0 };
  window.__speech = record;
  class Utterance extends EventTarget {
    constructor(text) {
      super();
      Object.assign(this, { text: String(text), lang: '', voice: null, rate: 1, pitch: 1, volume: 1 });
    }
  }
  const offered = voices.map((voice) => Object.freeze({ localService: true, default: false, voiceURI: voice.name, ...voice }));
  let available = voicesLater ? [] : offered;
  const queue = [];
  const synthesis = new EventTarget();
  Object.assign(synthesis, {
    speaking: false,
    pending: false,
    paused: false,
    getVoices: () => available.slice(),
    speak(utterance) {
      record.spoken.push({ text: utterance.text, lang: utterance.lang, rate: utterance.rate,
        voice: utterance.voice ? utterance.voice.name : null });
      queue.push(utterance);
    },
    cancel() {
      record.cancels += 1;
      queue.length = 0;
    },
    pause() {},
    resume() {},
  });
  record.finishAll = () => {
    for (const utterance of queue.splice(0)) utterance.dispatchEvent(new Event('end'));
  };
  record.addVoices = () => {
    available = offered;
    synthesis.dispatchEvent(new Event('voiceschanged'));
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synthesis, configurable: true });
  Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true, writable: true });
}
