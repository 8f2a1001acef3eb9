// The smoke test of engine_smoke.mjs in WebKitGTK's MiniBrowser, driven through Debian's
// WebKitWebDriver (W3C WebDriver) in an Xvfb display of its own.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { describe, test } from 'node:test';
import * as h from './harness.mjs';
import { playSmoke } from './engine_smoke.mjs';

// The MiniBrowser that libwebkit2gtk-4.1-0 installs, found through dpkg.
function miniBrowser() {
  const files = execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' }).split('\n');
  const binary = files.find((file) => file.endsWith('/MiniBrowser'));
  if (!binary || !fs.existsSync(binary)) throw new Error('libwebkit2gtk-4.1-0 installs no MiniBrowser');
  return binary;
}

// An X server on a display nobody uses; resolves to its name and a function that stops it.
async function startXvfb() {
  // -noreset: the server keeps its state when its last client leaves, as a desktop's does.
  const xvfb = spawn('Xvfb',
    ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.stdio[3].once('data', (data) => resolve(`:${String(data).trim()}`));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  return { display, stop: () => new Promise((resolve) => { xvfb.once('exit', resolve); xvfb.kill(); }) };
}

// A W3C WebDriver session: each command is one HTTP request; a failure names the command.
async function openSession(port) {
  const base = `http://127.0.0.1:${port}`;
  const send = async (method, route, body) => {
    const response = await fetch(base + route, {
      method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined,
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };
  for (let attempt = 0; ; attempt += 1) {
    try {
      await send('GET', '/status');
      break;
    } catch (error) {
      if (attempt > 300) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const { sessionId } = await send('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] } } },
  });
  const session = (method, route, body) => send(method, `/session/${sessionId}${route}`, body);
  await session('POST', '/window/rect', { width: 1440, height: 900 });
  const pointer = (actions) => session('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
  return {
    goto: (url) => session('POST', '/url', { url }),
    reload: () => session('POST', '/refresh', {}),
    // Runs `fn` with `arg` in the page and waits for its promise.
    evaluate: async (fn, arg = null) => {
      const result = await session('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn})(arguments[0]))
            .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error) }));`,
        args: [arg],
      });
      if (result && result.error) throw new Error(result.error);
      return result.value;
    },
    click: async (selector) => {
      const element = await session('POST', '/element', { using: 'css selector', value: selector });
      await session('POST', `/element/${Object.values(element)[0]}/click`, {});
    },
    clickAt: (x, y) => pointer([
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
    ]),
    pressEscape: () => session('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }] }],
    }),
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await session('GET', '/screenshot'), 'base64')),
    close: () => session('DELETE', ''),
  };
}

describe('WebKitGTK', () => {
  test('the page starts the game, takes a mouse answer, reads aloud and plays offline', async () => {
    const server = await h.startServer(h.siteDir());
    const x = await startXvfb();
    const port = await h.freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, DISPLAY: x.display }, stdio: 'ignore',
    });
    let browser = null;
    try {
      browser = await openSession(port);
      await playSmoke(browser, { name: 'webkit', url: server.url, stopServer: () => server.close() });
    } finally {
      if (browser) await browser.close().catch(() => {});
      await new Promise((resolve) => { driver.once('exit', resolve); driver.kill(); });
      await x.stop();
      await server.close();
    }
  });
});
