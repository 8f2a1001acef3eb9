// Playing through the real page: answers by mouse, finger and keyboard, the feedback
// message, the level dialog's two buttons, Esc during a question, and the session rows
// these write, read back through the page's download button.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

const FEEDBACK_TEXTS = ['맞았습니다.', '그 사람의 처지에서 다시 생각해 보세요.'];
const RIGHT = FEEDBACK_TEXTS[0];

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// Client centre of answer `index` (0-based) of the question shown.
async function answerCentre(page, index) {
  const boxes = await h.blockBoxes(page);
  const box = boxes[index + 1].client;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Answers the question shown with `press`, checks the one message it gives, and returns
// whether it was right.
async function answer(page, press) {
  await press();
  const toast = await h.waitForToast(page);
  assert.ok(FEEDBACK_TEXTS.includes(toast), `unexpected feedback message: ${toast}`);
  return toast === RIGHT;
}

const byMouse = (page, index) => async () => {
  const point = await answerCentre(page, index);
  await h.waitOutPressGuard(page);
  await page.mouse.click(point.x, point.y);
};
const byTouch = (page, index) => async () => {
  const point = await answerCentre(page, index);
  await h.waitOutPressGuard(page);
  await page.touchscreen.tap(point.x, point.y);
};
const byKeyboard = (page, index) => async () => {
  for (let step = 0; step < index; step += 1) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
};

describe('answering questions', () => {
  test('mouse, touch and keyboard answers each count once, and the level dialog shows the score', async () => {
    await h.withBrowser(h.openContext({ hasTouch: true }), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      assert.equal((await h.shown(page)).focused, 'canvas', 'the start action gives the canvas the focus');

      const presses = [byMouse(page, 0), byTouch(page, 1), byKeyboard(page, 2), byMouse(page, 3)];
      let right = 0;
      for (let question = 1; question <= 4; question += 1) {
        const wasRight = await answer(page, presses[question - 1]);
        right += wasRight ? 1 : 0;
        const during = await h.shown(page);
        assert.deepEqual(during.leftLines, ['단계 1', `문항 ${question} / 4`],
          'the feedback stands on the question it answers');
        assert.deepEqual(during.rightLines, [`점수 ${right}`], 'the score counts this answer once');
        if (question === 1) await h.screenshot(page, 'feedback');
        if (question < 4) {
          await h.waitForQuestion(page, 1, question + 1);
          assert.equal((await h.shown(page)).focused, 'canvas');
        }
      }

      await h.waitForModal(page, 'ROUND CLEAR');
      const dialog = await h.shown(page);
      assert.equal(dialog.title, '단계를 마쳤습니다');
      assert.equal(dialog.body, '다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.');
      assert.deepEqual(dialog.modalLines, [`이번 단계 점수 ${right} / 4`]);
      assert.equal(dialog.primary, '다음 단계');
      assert.equal(dialog.secondary, '메인으로');
      assert.equal(dialog.hud, false);
      assert.equal(dialog.canvasBlocked, true, 'the dialog keeps presses off the canvas');
      assert.equal(dialog.focused, 'modal-primary', 'the dialog takes the keyboard focus');
      await h.screenshot(page, 'level-dialog');

      await h.clickButton(page, '#modal-secondary');
      await h.waitForMenu(page);
      assert.equal((await h.shown(page)).focused, 'canvas', 'after the action the canvas has the focus');

      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(rows[0].game, 'orbela_75_theory_of_mind');
      assert.equal(rows[0].correct_actions, String(right));
      assert.equal(rows[0].wrong_actions, String(4 - right));
      assert.equal(rows[0].score, String(right));
    });
  });

  test('a press on the canvas under the start screen or a dialog does not reach the game', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      // The title lies over the canvas. Had the press reached the game it would have started
      // it, and the I key pressed after it would do nothing: the guide shows it did not.
      const title = await page.locator('#menu-title').boundingBox();
      // Past the program's own guard, so that only the page can keep the press away.
      await h.waitOutPressGuard(page);
      await page.mouse.click(title.x + title.width / 2, title.y + title.height / 2);
      await page.keyboard.press('i');
      await h.waitForModal(page, 'GUIDE');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);

      await h.startFromPage(page);
      for (let question = 1; question <= 4; question += 1) {
        await answer(page, byKeyboard(page, 0));
        if (question < 4) await h.waitForQuestion(page, 1, question + 1);
      }
      await h.waitForModal(page, 'ROUND CLEAR');
      // A press on the backdrop over the first answer's place: had it reached the game, the
      // level would have advanced and the dialog's "메인으로" would then be ignored.
      const point = h.toClient(await h.canvasRect(page), 200, 380);
      await h.waitOutPressGuard(page);
      await page.mouse.click(point.x, point.y);
      await h.clickButton(page, '#modal-secondary');
      await h.waitForMenu(page);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 4);
    });
  });
});

describe('the level dialog', () => {
  test('"다음 단계" continues at level 2, question 1, within the same session', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      let right = 0;
      for (let question = 1; question <= 4; question += 1) {
        right += (await answer(page, byKeyboard(page, question % 4))) ? 1 : 0;
        if (question < 4) await h.waitForQuestion(page, 1, question + 1);
      }
      await h.waitForModal(page, 'ROUND CLEAR');
      await h.clickButton(page, '#modal-primary');
      await h.waitForQuestion(page, 2, 1);
      const shown = await h.shown(page);
      assert.equal(shown.modal, false);
      assert.equal(shown.focused, 'canvas');
      assert.deepEqual(shown.rightLines, ['점수 0'], 'the status bar counts the new level afresh');

      right += (await answer(page, byKeyboard(page, 1))) ? 1 : 0;
      await h.waitForQuestion(page, 2, 2);
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1, 'one session spans both levels');
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 5);
      assert.equal(rows[0].score, String(right));
    });
  });

  test('Enter on the focused dialog button advances exactly one level', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      for (let question = 1; question <= 4; question += 1) {
        await answer(page, byKeyboard(page, 0));
        if (question < 4) await h.waitForQuestion(page, 1, question + 1);
      }
      await h.waitForModal(page, 'ROUND CLEAR');
      await page.keyboard.press('Enter');
      await h.waitForQuestion(page, 2, 1);
      assert.equal((await h.shown(page)).focused, 'canvas');
    });
  });
});

describe('leaving a game with Esc', () => {
  test('Esc during a question returns to the start screen and writes a stopped row', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      const right = await answer(page, byKeyboard(page, 3));
      await h.waitForQuestion(page, 1, 2);
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      const shown = await h.shown(page);
      assert.equal(shown.canvasBlocked, true);
      assert.deepEqual(shown.blocks, [], 'no question text stays over the start screen');
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.equal(rows.length, 1);
      assert.equal(rows[0].status, 'stopped');
      assert.equal(rows[0].correct_actions, right ? '1' : '0');
      assert.equal(rows[0].wrong_actions, right ? '0' : '1');
    });
  });

  test('a game started after Esc during the feedback shows no old message', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      await page.keyboard.press('Space');
      await h.waitForToast(page);
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      assert.equal((await h.shown(page)).toast, '');
      await h.startFromPage(page);  // waits for question 1 with no message
      assert.deepEqual((await h.shown(page)).rightLines, ['점수 0'], 'the new game starts at 0');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      const rows = h.parseLog((await h.downloadLog(page)).text);
      assert.deepEqual(rows.map((row) => row.status), ['stopped', 'stopped']);
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 1);
      assert.equal(Number(rows[1].correct_actions) + Number(rows[1].wrong_actions), 0);
    });
  });
});
