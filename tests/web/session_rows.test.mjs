// Every session row kept, once: a tab closed or reloaded in the middle of a session leaves a
// "stopped" row, a page that dies without closing is recovered at the next start from the
// record it kept (ended at its last answer), never a second row for a session whose row
// reached the log, and two tabs of one browser profile keep each other's rows, in order.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// What each tab keeps in localStorage: its unsaved appends and its running session's record.
const TAB_PREFIX = 'nubello.tab.';

// Starts a game and gives `answers` answers (at most 3) with the keyboard; the next question
// is shown at the end.
async function playAnswers(page, answers) {
  await h.startFromPage(page);
  for (let question = 1; question <= answers; question += 1) {
    await page.keyboard.press('Space');
    await h.waitForToast(page);
    await h.waitForQuestion(page, 1, question + 1);
  }
}

// A finished game of `answers` answers, left with Esc.
async function playSession(page, answers) {
  await playAnswers(page, answers);
  await page.keyboard.press('Escape');
  await h.waitForMenu(page);
}

const answered = (row) => Number(row.correct_actions) + Number(row.wrong_actions);

// The page's local time now, as the log writes it.
async function localNow(page) {
  return page.evaluate(() => {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:` +
      `${two(d.getMinutes())}:${two(d.getSeconds())}`;
  });
}

const seconds = (stamp) => Date.parse(stamp + 'Z') / 1000;

// The states the tabs keep in localStorage: key -> parsed value.
async function tabStates(page) {
  return page.evaluate((prefix) => Object.fromEntries(Object.keys(localStorage)
    .filter((key) => key.startsWith(prefix)).map((key) => [key, JSON.parse(localStorage.getItem(key))])),
  TAB_PREFIX);
}

// Nothing is left unsaved: no tab keeps a running session or an append not yet saved.
async function assertNothingKept(page) {
  for (const [key, tab] of Object.entries(await tabStates(page))) {
    assert.equal(tab.running, null, `${key} keeps no running session`);
    assert.deepEqual(tab.journal, [], `${key} keeps no unsaved append`);
  }
}

// The log the page holds in memory now (what its download button gives).
async function logInPage(page) {
  return page.evaluate((name) => {
    const path = '/session_logs/' + name;
    const fs = window.Module.FS;
    return fs.analyzePath(path).exists ? new TextDecoder().decode(fs.readFile(path)) : '';
  }, h.LOG_NAME);
}

// Opens the game in a persistent profile, runs `body(context, page)`, and cleans up.
async function withProfile(body) {
  const profile = h.temporaryProfile();
  let browser = null;
  try {
    browser = await h.openContext({ profileDir: profile.dir });
    await h.openGame(browser.page, server.url);
    await body(browser.context, browser.page);
  } finally {
    if (browser) await browser.close().catch(() => {});
    profile.remove();
  }
}

async function openPage(context) {
  const page = await context.newPage();
  await h.openGame(page, server.url);
  return page;
}

// A file the program rewrites whole, kept beside the logs.
const REPORT = '/session_logs/report.html';

// Writes the file as the program does, then asks the page to save: appends `text` to it, or
// replaces it; a log the program creates starts with its header (`header`), and later
// appends are rows alone.
function writeAsProgram(page, path, text, { append = false, header = '' } = {}) {
  return page.evaluate(([file, added, appending, firstLine]) => {
    const fs = window.Module.FS;
    const exists = fs.analyzePath(file).exists;
    const before = appending && exists ? fs.readFile(file) : new Uint8Array(0);
    const bytes = new TextEncoder().encode((exists ? '' : firstLine) + added);
    const all = new Uint8Array(before.length + bytes.length);
    all.set(before);
    all.set(bytes, before.length);
    fs.writeFile(file, all);
    window.__quarnLogStore.save('/session_logs');
  }, [path, text, append, header]);
}

describe('a session whose page goes away', () => {
  test('a tab closed in the middle of a session leaves exactly one stopped row', async () => {
    await withProfile(async (context, page) => {
      await playAnswers(page, 2);
      // Time passes after the last answer: the row ends when the tab closed.
      await page.waitForTimeout(2500);
      const closedAt = await localNow(page);
      await page.close();
      const next = await openPage(context);
      const rows = h.parseLog((await h.downloadLog(next)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(answered(rows[0]), 2);
      assert.ok(rows[0].ended_at >= closedAt, `ended when closed: ${rows[0].ended_at}, closed at ${closedAt}`);
      assert.equal(h.parseLog(await h.waitUntilStored(next, 1)).length, 1);
      await assertNothingKept(next);
    });
  });

  test('a page reloaded in the middle of a session leaves exactly one stopped row', async () => {
    await withProfile(async (context, page) => {
      await playAnswers(page, 3);
      await page.waitForTimeout(2500);
      const reloadedAt = await localNow(page);
      await page.reload();
      await h.openGame(page, server.url);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(answered(rows[0]), 3);
      assert.ok(rows[0].ended_at >= reloadedAt, `ended when reloaded: ${rows[0].ended_at}, at ${reloadedAt}`);
      // The next session adds its own row, and the first is still written once.
      await playSession(page, 1);
      const both = h.parseLog(await h.waitUntilStored(page, 2));
      assert.deepEqual(both.map(answered), [3, 1]);
      await assertNothingKept(page);
    });
  });

  test('a page that dies without closing is recovered at the next start, ended at its last answer', async () => {
    await withProfile(async (context, page) => {
      await playAnswers(page, 1);
      const beforeLast = await localNow(page);
      await page.keyboard.press('Space');
      await h.waitForToast(page);
      const afterLast = await localNow(page);
      // Hidden and shown again, the page plays on: hiding ends nothing.
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await h.waitForQuestion(page, 1, 3);
      const kept = Object.values(await tabStates(page)).filter((tab) => tab.running);
      assert.equal(kept.length, 1, 'the page keeps the record of its running session');
      assert.equal(answered(h.parseLog(kept[0].running.header + kept[0].running.row)[0]), 2);
      // Time passes after the last answer; a row ended now would show it.
      await page.waitForTimeout(2500);

      const crashed = page.waitForEvent('crash');
      const cdp = await context.newCDPSession(page);
      cdp.send('Page.crash').catch(() => {});
      await crashed;

      const next = await openPage(context);
      const rows = h.parseLog((await h.downloadLog(next)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(answered(rows[0]), 2);
      assert.ok(rows[0].ended_at >= beforeLast && rows[0].ended_at <= afterLast,
        `ended at the last answer: ${rows[0].ended_at} within ${beforeLast}..${afterLast}`);
      const span = seconds(rows[0].ended_at) - seconds(rows[0].started_at);
      assert.ok(Number(rows[0].duration_seconds) >= span - 1 && Number(rows[0].duration_seconds) <= span,
        `the duration runs to the last answer: ${rows[0].duration_seconds} for ${span} s`);
      await assertNothingKept(next);

      // A second start finds nothing more to recover.
      await next.reload();
      await h.openGame(next, server.url);
      assert.equal(h.parseLog((await h.downloadLog(next)).text).length, 1);
    });
  });

  // A tab that dies after its save landed but before it could drop what it kept leaves an
  // append that is stored already: merged again, it would write its rows twice.
  test('what a gone tab kept is merged once: an append already stored adds no second row', async () => {
    await withProfile(async (context, page) => {
      await playSession(page, 1);
      const stored = h.parseLog(await h.waitUntilStored(page, 1));
      const merged = await page.evaluate(async (name) => {
        const db = await new Promise((resolve) => { indexedDB.open('/session_logs').onsuccess = (e) => resolve(e.target.result); });
        const value = await new Promise((resolve) => {
          db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/session_logs/' + name).onsuccess = (e) => resolve(e.target.result);
        });
        db.close();
        return value.merged;
      }, h.LOG_NAME);
      assert.ok(merged.length >= 1, 'the stored log names what was merged into it');
      const row = (await h.downloadLog(page)).text.split('\r\n')[1] + '\r\n';
      const encoded = Buffer.from(row).toString('base64');
      const gone = {
        token: 'gone-tab', updated: 1, running: null,
        journal: [
          { id: merged[merged.length - 1], files: [{ path: '/session_logs/' + h.LOG_NAME, mode: 33188, created: false, data: encoded }] },
          { id: 'gone-tab:not-yet-stored', files: [{ path: '/session_logs/' + h.LOG_NAME, mode: 33188, created: false, data: encoded }] },
        ],
      };
      await page.evaluate((value) => localStorage.setItem('nubello.tab.gone-tab', JSON.stringify(value)), gone);
      await page.reload();
      await h.openGame(page, server.url);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 2, 'the stored append is not merged again; the other one is');
      assert.deepEqual(rows, [stored[0], stored[0]]);
      assert.deepEqual(Object.keys(await tabStates(page)).filter((key) => key.includes('gone-tab')), []);
    });
  });
});

describe('two tabs of one browser profile', () => {
  test('each finishing sessions, in turn and at once, keep every row in order', async () => {
    await withProfile(async (context, first) => {
      const second = await openPage(context);
      const turns = [[first, 1], [second, 2], [first, 3], [second, 0]];
      for (const [index, [page, answers]] of turns.entries()) {
        await page.bringToFront();
        await playSession(page, answers);
        await h.waitUntilStored(page, index + 1);
      }
      // Both at once: each tab a session of one answer, both left in the same moment.
      for (const page of [first, second]) {
        await page.bringToFront();
        await playAnswers(page, 1);
      }
      await Promise.all([first, second].map((page) => page.keyboard.press('Escape')));
      const stored = await h.waitUntilStored(first, 6);

      assert.equal(stored.split('\r\n').filter((line) => line.startsWith('game,')).length, 1, 'one header');
      const rows = h.parseLog(stored);
      assert.deepEqual(rows.slice(0, 4).map(answered), [1, 2, 3, 0], 'the rows of the turns, in order');
      assert.deepEqual(rows.slice(4).map(answered), [1, 1]);
      assert.ok(rows.every((row) => row.status === 'stopped'));

      // Every tab's own copy catches up, and a new tab reads the same log.
      for (const page of [first, second]) {
        await page.waitForFunction(([name, want]) => {
          const fs = window.Module.FS;
          const path = '/session_logs/' + name;
          return fs.analyzePath(path).exists && new TextDecoder().decode(fs.readFile(path)) === want;
        }, [h.LOG_NAME, stored]);
      }
      const third = await openPage(context);
      assert.equal((await h.downloadLog(third)).text, stored);
      assert.equal(await logInPage(first), stored);
    });
  });

  // What the program may keep beside the session log: another log that only grows (merged the
  // same way, its header once) and a file it rewrites (the last tab to save it wins). The
  // files are written here as the program writes them, then the page is asked to save.
  test('another log in the folder is merged the same way, and any other file replaced whole', async () => {
    await withProfile(async (context, first) => {
      const second = await openPage(context);
      const LOG = '/session_logs/trials.csv';
      const appendRow = (page, row) => writeAsProgram(page, LOG, row + '\r\n', { append: true, header: 'name,value\r\n' });

      const rows = [];
      for (const [page, row] of [[first, 'first,1'], [second, 'second,1'], [first, 'first,2'], [second, 'second,2']]) {
        await appendRow(page, row);
        rows.push(row);
        await h.waitUntilFileStored(page, LOG, 'name,value\r\n' + rows.map((line) => line + '\r\n').join(''));
      }
      await writeAsProgram(first, REPORT, '<p>first</p>');
      await h.waitUntilFileStored(first, REPORT, '<p>first</p>');
      await writeAsProgram(second, REPORT, '<p>second</p>');
      await h.waitUntilFileStored(second, REPORT, '<p>second</p>');
      // The first tab's copy, unchanged since its save, takes the newer one.
      await first.waitForFunction((file) => new TextDecoder().decode(window.Module.FS.readFile(file)) === '<p>second</p>',
        REPORT);
      const third = await openPage(context);
      assert.equal(await third.evaluate((file) => new TextDecoder().decode(window.Module.FS.readFile(file)), LOG),
        'name,value\r\nfirst,1\r\nsecond,1\r\nfirst,2\r\nsecond,2\r\n');
      await assertNothingKept(third);
    });
  });

  // The program writes a file of its own in the moment between another tab's save reaching
  // this tab and this tab taking the stored folder in: what it wrote is kept and saved, not
  // replaced by the other tab's older copy. The second tab holds the other tab's message
  // until the program's write is set to land inside its save.
  test('a file the program writes while the save of another tab is taken in is kept and saved', async () => {
    await withProfile(async (context, first) => {
      const second = await context.newPage();
      await second.addInitScript(() => {
        const Native = window.BroadcastChannel;
        const held = [];
        window.__releaseHeldMessages = () => held.splice(0).forEach((deliver) => deliver());
        window.BroadcastChannel = class extends Native {
          set onmessage(handler) {
            super.onmessage = (event) => held.push(() => handler.call(this, event));
          }
        };
      });
      await h.openGame(second, server.url);

      await writeAsProgram(first, REPORT, '<p>first</p>');
      await h.waitUntilFileStored(first, REPORT, '<p>first</p>');
      await second.evaluate((file) => {
        // The program's write lands as the save's transaction opens, after the save has
        // looked at the page's files.
        const open = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (...args) {
          if (args[1] === 'readwrite') {
            IDBDatabase.prototype.transaction = open;
            window.Module.FS.writeFile(file, new TextEncoder().encode('<p>second</p>'));
            window.__quarnLogStore.save('/session_logs');
          }
          return open.apply(this, args);
        };
        window.__releaseHeldMessages();
      }, REPORT);

      await h.waitUntilFileStored(second, REPORT, '<p>second</p>');
      await second.waitForFunction((file) =>
        new TextDecoder().decode(window.Module.FS.readFile(file)) === '<p>second</p>', REPORT);
      await first.waitForFunction((file) =>
        new TextDecoder().decode(window.Module.FS.readFile(file)) === '<p>second</p>', REPORT);
    });
  });
});
