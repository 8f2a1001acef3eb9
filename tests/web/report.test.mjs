// The record of play in the browser: the trial log the program writes beside the session log,
// offered for download on the start screen, and the caregiver's report it writes after every
// session, shown by the start screen's button and by the R key in a dialog that runs no
// script, prints, and keeps every key from the game while it is open.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

const SOURCE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const TRIAL_LOG_NAME = 'orbela_75_theory_of_mind_trials.csv';
const TRIAL_COLUMNS = ['session_started_at', 'level', 'question', 'kind', 'item', 'chosen', 'answer',
  'correct', 'response_ms', 'input', 'session_id', 'level_questions'];
const NO_REPORT = '아직 기록이 없습니다. 게임을 한 번 하시면 여기에서 맞힌 수를 볼 수 있습니다.';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

async function reportShown(page) {
  return page.evaluate(() => {
    const backdrop = document.getElementById('report-backdrop');
    const frame = document.getElementById('report-frame');
    return {
      open: !backdrop.hidden && backdrop.getClientRects().length > 0,
      message: document.getElementById('report-message').textContent,
      frame: !frame.hidden,
      print: !document.getElementById('report-print').hidden,
      focused: document.activeElement ? document.activeElement.id : '',
      menu: !document.getElementById('menu').hidden,
    };
  });
}

// The report inside the dialog's frame, once it has loaded.
async function reportDocument(page) {
  await page.waitForFunction(() => {
    const frame = document.getElementById('report-frame');
    return frame.contentDocument && frame.contentDocument.querySelector('h1');
  });
  return page.evaluate(() => {
    const doc = document.getElementById('report-frame').contentDocument;
    const definitions = {};
    for (const term of doc.querySelectorAll('dt')) definitions[term.textContent] = term.nextElementSibling.textContent;
    return {
      title: doc.querySelector('h1').textContent,
      definitions,
      scripts: doc.querySelectorAll('script').length,
      styles: [...doc.querySelectorAll('style')].map((node) => node.textContent),
      styled: doc.querySelectorAll('[style]').length,
      // The report's own style block, applied under the page's security policy (without it
      // the body would have the browser's 16px).
      bodyFontSize: doc.defaultView.getComputedStyle(doc.body).fontSize,
      charts: doc.querySelectorAll('svg').length,
      // The table of games, found by its heading (the kinds' explanations and the summary
      // stand before it).
      sessionRows: [...[...doc.querySelectorAll('section')]
        .find((section) => section.querySelector('h2')?.textContent === '게임별 기록')
        .querySelectorAll('tbody tr')]
        .map((row) => [...row.children].map((cell) => cell.textContent)),
    };
  });
}

async function download(page, button) {
  // A page button, clicked as a person would: not within the press guard of the last one.
  const [file] = await Promise.all([page.waitForEvent('download'), h.clickButton(page, button)]);
  return { name: file.suggestedFilename(), text: fs.readFileSync(await file.path(), 'utf8') };
}

function parseTrials(text) {
  const lines = text.split('\r\n');
  assert.equal(lines.pop(), '', 'rows end with CR LF');
  assert.equal(lines[0], TRIAL_COLUMNS.join(','));
  return lines.slice(1).map((line) => Object.fromEntries(line.split(',').map((field, i) => [TRIAL_COLUMNS[i], field])));
}

// Client centre of answer `index` (0-based) of the question shown.
async function answerCentre(page, index) {
  const box = (await h.blockBoxes(page))[index + 1].client;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe('the record of play in the browser', () => {
  test('before any session the report and the trial log say kindly that there is none', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      const downloads = [];
      page.on('download', (file) => downloads.push(file));
      await h.openGame(page, server.url);
      await h.clickButton(page, '#report-button');
      let dialog = await reportShown(page);
      assert.deepEqual(dialog, { open: true, message: NO_REPORT, frame: false, print: false,
        focused: 'report-close', menu: true });
      await h.screenshot(page, 'report-none');
      await page.keyboard.press('Escape');
      dialog = await reportShown(page);
      assert.equal(dialog.open, false);
      assert.equal(dialog.focused, 'report-button', 'the focus goes back where it was');

      // R opens it too; Space on its close button closes it and starts no game.
      await page.keyboard.press('r');
      assert.equal((await reportShown(page)).open, true);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => document.getElementById('report-backdrop').hidden);
      for (let frame = 0; frame < 10; frame += 1) {
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      }
      const state = await h.shown(page);
      assert.equal(state.menu, true, 'no key reached the game');
      assert.equal(state.hud, false);

      await h.clickButton(page, '#trial-download-button');
      await page.waitForFunction(() => document.getElementById('download-message').textContent !== '');
      assert.equal(await page.textContent('#download-message'),
        '아직 저장된 답 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.');
      assert.equal(downloads.length, 0);
    });
  });

  test('a session leaves its trial rows and a report that the page shows and prints', async () => {
    await h.withBrowser(h.openContext({ hasTouch: true }), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      // Three answers: by keyboard, by mouse, by finger; then Esc during the fourth question.
      await page.keyboard.press('Space');
      await h.waitForToast(page);
      await h.waitForQuestion(page, 1, 2);
      let point = await answerCentre(page, 1);
      await h.waitOutPressGuard(page);
      await page.mouse.click(point.x, point.y);
      await h.waitForToast(page);
      await h.waitForQuestion(page, 1, 3);
      point = await answerCentre(page, 2);
      await h.waitOutPressGuard(page);
      await page.touchscreen.tap(point.x, point.y);
      await h.waitForToast(page);
      await h.waitForQuestion(page, 1, 4);
      const score = Number((await h.shown(page)).rightLines[0].replace('점수 ', ''));
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      const sessions = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(sessions.length, 1);
      const trials = await download(page, '#trial-download-button');
      assert.equal(trials.name, TRIAL_LOG_NAME);
      assert.equal(await page.textContent('#download-message'), '답 기록을 내려받았습니다.');
      const rows = parseTrials(trials.text);
      assert.deepEqual(rows.map((row) => row.input), ['keyboard', 'mouse', 'touch']);
      assert.deepEqual(rows.map((row) => row.question), ['1', '2', '3']);
      for (const row of rows) {
        assert.equal(row.session_started_at, sessions[0].started_at, 'joins the session row');
        assert.equal(row.level, '1');
        assert.equal(row.kind, 'feeling');
        assert.ok(Number(row.item) >= 1 && Number(row.item) <= 10, row.item);
        assert.equal(row.correct === '1', row.chosen === row.answer);
        assert.match(row.response_ms, /^\d+$/, 'the page showed the answers before each press');
      }
      const right = rows.filter((row) => row.correct === '1').length;
      assert.equal(right, score);
      assert.equal(String(right), sessions[0].correct_actions);

      // The report, by the start screen's button.
      await h.clickButton(page, '#report-button');
      const dialog = await reportShown(page);
      assert.deepEqual(dialog, { open: true, message: '', frame: true, print: true,
        focused: 'report-print', menu: true });
      const report = await reportDocument(page);
      assert.equal(report.title, '누벨로 기록 보고서');
      assert.equal(report.definitions['게임 횟수'], '1번');
      assert.equal(report.scripts, 0);
      assert.equal(report.styled, 0, 'no style attributes: the one style block is all');
      assert.equal(report.charts, 3);
      assert.equal(report.sessionRows.length, 1);
      assert.equal(report.sessionRows[0][4], `${right} / 3`);
      assert.equal(report.sessionRows[0][5], '중간에 멈춤');
      // The one style block is the one the build hashes for a page's Content-Security-Policy.
      assert.equal(report.styles.length, 1);
      const hash = "'sha256-" + crypto.createHash('sha256').update(report.styles[0], 'utf8').digest('base64') + "'";
      const built = execFileSync('/usr/bin/python3', [path.join(SOURCE_DIR, 'scripts', 'report_style_hash.py'),
        path.join(SOURCE_DIR, 'record', 'progress_report.cpp')], { encoding: 'utf8' }).trim();
      assert.equal(hash, built);
      assert.equal(report.bodyFontSize, '20px', 'the page\'s policy lets the report\'s style apply');
      await h.screenshot(page, 'report-dialog');

      // The print button prints the report itself.
      await page.evaluate(() => {
        const view = document.getElementById('report-frame').contentWindow;
        window.printedTitles = [];
        view.print = () => window.printedTitles.push(view.document.querySelector('h1').textContent);
      });
      await page.click('#report-print');
      assert.deepEqual(await page.evaluate(() => window.printedTitles), ['누벨로 기록 보고서']);

      // A press inside the report takes the keyboard there; Esc still closes the dialog.
      const frameBox = await page.locator('#report-frame').boundingBox();
      await page.mouse.click(frameBox.x + 40, frameBox.y + 40);
      assert.equal((await reportShown(page)).focused, 'report-frame');
      await page.keyboard.press('Escape');
      assert.equal((await reportShown(page)).open, false);
      await page.keyboard.press('r');
      assert.equal((await reportShown(page)).open, true);

      // No key reaches the game while it is open; Esc closes it.
      await page.keyboard.press('i');
      await page.keyboard.press('Enter');
      assert.equal((await reportShown(page)).open, true);
      assert.equal((await h.shown(page)).modal, false, 'the guide did not open behind it');
      await page.keyboard.press('Escape');
      const closed = await reportShown(page);
      assert.equal(closed.open, false);
      assert.equal(closed.menu, true);
      assert.equal(closed.focused, 'report-button');

      // R on the start screen shows it again; during a game R does nothing on the page.
      await page.keyboard.press('r');
      assert.equal((await reportShown(page)).open, true);
      await page.click('#report-close');
      await h.startFromPage(page);
      await page.keyboard.press('r');
      assert.equal((await reportShown(page)).open, false);
      assert.equal((await h.shown(page)).hud, true);
    });
  });
});
