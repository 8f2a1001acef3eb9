// Serving the site as `./run.sh web` does (npm's http-server through web/site/serve.sh): every
// file a first visit fetches goes out precompressed in the encoding the browser accepts,
// with the original's type and WebAssembly as application/wasm; and the page loads and
// plays whether the server sends gzip or brotli, with progress to the end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';
import zlib from 'node:zlib';
import * as h from './harness.mjs';

const TYPES = {
  '.html': 'text/html',
  '.js': 'application/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.md': 'text/markdown',
  '.txt': 'text/plain',
};
// Files that must go out compressed: the page, its scripts and style, the program and the
// service worker (the font and pictures are compressed formats already; small files may stay plain).
const MUST_COMPRESS = ['index.html', 'page.js', 'report_dialog.js', 'program_loader.js', 'page.css',
  'read_aloud.js', 'offline_app.js', 'nubello_web.js', 'nubello_web.wasm', 'sw.js'];
const DECODERS = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

function get(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': acceptEncoding } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

describe('the site server', () => {
  test('sends each file in the encoding asked for, with its own type and its exact bytes', async () => {
    const site = h.siteDir();
    const server = await h.startSiteServer(site);
    try {
      const files = fs.readdirSync(site).filter((name) => !/\.(br|gz)$/.test(name));
      for (const name of MUST_COMPRESS) assert.ok(files.includes(name), `${name} is in the site`);
      const encodings = [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', undefined]];
      for (const name of files) {
        const original = fs.readFileSync(path.join(site, name));
        for (const [accepted, expected] of encodings) {
          const { headers, body } = await get(`${server.url}${name}`, accepted);
          const label = `${name} (Accept-Encoding: ${accepted})`;
          assert.equal(headers['content-type'].split(';')[0], TYPES[path.extname(name)], label);
          const encoding = headers['content-encoding'];
          if (MUST_COMPRESS.includes(name)) assert.equal(encoding, expected, label);
          else assert.ok(encoding === undefined || encoding === expected, label);
          assert.equal(Number(headers['content-length']), body.length, `${label}: its length is the body's`);
          const decoded = encoding ? DECODERS[encoding](body) : body;
          assert.ok(decoded.equals(original), `${label}: the bytes of the file`);
          if (encoding) assert.ok(body.length < original.length, `${label}: smaller than the file`);
        }
      }
    } finally {
      await server.close();
    }
  });

  const servers = [
    ['gzip', ['--gzip']],
    ['brotli', ['--brotli', '--gzip']],
  ];
  for (const [encoding, httpServerArgs] of servers) {
    test(`the page loads the game from a server that sends ${encoding}, with progress to the end`, async () => {
      const server = await h.startSiteServer(h.siteDir(), { httpServerArgs: [...httpServerArgs, '-c-1'] });
      try {
        await h.withBrowser(h.openContext(), async (browser) => {
          const { page } = browser;
          const wasm = [];
          page.on('response', async (response) => {
            if (new URL(response.url()).pathname.endsWith('.wasm')) wasm.push(await response.allHeaders());
          });
          await h.openGame(page, server.url);
          assert.equal(wasm.length, 1);
          assert.equal(wasm[0]['content-encoding'], encoding === 'brotli' ? 'br' : 'gzip');
          assert.ok(Number(wasm[0]['content-length']) < fs.statSync(path.join(h.siteDir(), 'nubello_web.wasm')).size,
            'the announced length is the compressed one');
          assert.equal(await page.evaluate(() => document.getElementById('loading-progress').value), 100);
          assert.ok(!browser.consoleLines.some((line) => /announced|nubello:/.test(line)), browser.consoleLines.join('\n'));
          await h.startFromPage(page);
          await page.keyboard.press('Space');
          assert.notEqual(await h.waitForToast(page), '');
        });
      } finally {
        await server.close();
      }
    });
  }
});
