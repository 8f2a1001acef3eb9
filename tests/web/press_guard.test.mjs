// The program's own guard against the tail of a double-click, in the browser build through the
// real page: a press on the canvas made as a new question appears (here, in the same moment the
// page is handed the question) answers nothing, and the same press made after the guard time
// answers. What was answered is read back from the session rows; a key pressed afterwards is
// handled after the press, so the row shows whether the press acted.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// A press and release of the primary button on the canvas at client point `at`, dispatched as
// the browser dispatches a click there: the pointer moves there first (SDL places a button
// press where the pointer last moved).
function pressCanvas(at) {
  const canvas = document.getElementById('canvas');
  for (const type of ['mousemove', 'mousedown', 'mouseup']) {
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: at.x, clientY: at.y, button: 0, buttons: type === 'mousedown' ? 1 : 0,
      bubbles: true, cancelable: true, view: window,
    }));
  }
}

// Makes the page press the canvas at `at` in the same moment it is handed the first state
// that shows a question (its status bar, no dialog), as the second click of a double-click on
// the start button lands when the question appears.
function pressAsTheQuestionAppears(at) {
  const ui = window.__quarnGameUi;
  const show = ui.setState;
  window.__pressedAsShown = false;
  ui.setState = (text) => {
    show.call(ui, text);
    const state = JSON.parse(text);
    if (!window.__pressedAsShown && state.hudVisible && !state.modalVisible) {
      window.__pressedAsShown = true;
      window.__pressCanvas(at);
    }
  };
}

const answersIn = (row) => Number(row.correct_actions) + Number(row.wrong_actions);

describe('presses right after a screen change', () => {
  test('a canvas press as the question appears answers nothing; after the guard time it answers', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      // The third answer of a 1440 x 900 question screen, where the pointer of a double-click
      // on the start button may well rest.
      const at = h.toClient(await h.canvasRect(page), 720, 328 + 139 * 2 + 57);
      await page.evaluate(`window.__pressCanvas = ${pressCanvas}`);
      await page.evaluate(pressAsTheQuestionAppears, at);

      await page.click('#start-button');
      await page.waitForFunction(() => window.__pressedAsShown);
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      await h.startFromPage(page);
      await h.waitOutPressGuard(page);
      await page.evaluate((point) => window.__pressCanvas(point), at);
      await h.waitForToast(page);
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.deepEqual(rows.map(answersIn), [0, 1],
        'the press as the question appeared answered nothing; the later one answered once');
    });
  });
});
