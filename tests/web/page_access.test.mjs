// The page for every player: readable contrast, a visible focus outline, controls reached
// with the keyboard, the guide, the feedback announced to screen readers, and texts from
// the program shown as text only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

// Runs in the page: every visible text with its colour's contrast against what lies behind
// it (the canvas pixel for texts over the canvas, else the first opaque background up the
// tree, with translucent ones laid over it).
const CONTRASTS = () => {
  const parse = (text) => {
    const parts = text.match(/rgba?\(([^)]+)\)/)[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return { r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1 };
  };
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (c) => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a),
    g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a),
    a: 1,
  });
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const behind = (node) => {
    if (node.closest('#blocks')) {
      const block = node.closest('.block');
      const x = parseFloat(block.style.left) + parseFloat(block.style.width) / 2;
      const y = parseFloat(block.style.top) + parseFloat(block.style.height) / 2;
      const d = context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
      return { r: d[0], g: d[1], b: d[2], a: 1 };
    }
    const layers = [];
    for (let n = node; n; n = n.parentElement) {
      const colour = parse(getComputedStyle(n).backgroundColor);
      if (colour.a > 0) layers.push(colour);
      if (colour.a >= 1) break;
    }
    return layers.reverse().reduce((bottom, top) => over(top, bottom), { r: 255, g: 255, b: 255, a: 1 });
  };
  const results = [];
  const walker = document.createTreeWalker(document.getElementById('frame'), NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const node = text.parentElement;
    if (!text.textContent.trim() || node.getClientRects().length === 0) continue;
    if (getComputedStyle(node).visibility !== 'visible') continue;
    const fore = over(parse(getComputedStyle(node).color), behind(node));
    const light = Math.max(luminance(fore), luminance(behind(node)));
    const dark = Math.min(luminance(fore), luminance(behind(node)));
    results.push({ text: text.textContent.trim().slice(0, 30), ratio: (light + 0.05) / (dark + 0.05) });
  }
  return results;
};

async function assertReadable(page, screen) {
  const results = await page.evaluate(CONTRASTS);
  assert.ok(results.length > 0, `${screen}: texts found`);
  for (const { text, ratio } of results) {
    assert.ok(ratio >= 4.5, `${screen}: "${text}" has a contrast of ${ratio.toFixed(2)}:1`);
  }
}

// Runs in the page: the focused element's outline and its contrast with the background
// around the element.
const FOCUS_OUTLINE = () => {
  const node = document.activeElement;
  const style = getComputedStyle(node);
  const parse = (text) => text.match(/rgba?\(([^)]+)\)/)[1].split(/[\s,]+/).map(Number);
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  let around = node.parentElement;
  while (around && parse(getComputedStyle(around).backgroundColor)[3] === 0) around = around.parentElement;
  const outline = luminance(parse(style.outlineColor));
  const background = luminance(parse(getComputedStyle(around).backgroundColor));
  return {
    id: node.id,
    style: style.outlineStyle,
    width: parseFloat(style.outlineWidth),
    ratio: (Math.max(outline, background) + 0.05) / (Math.min(outline, background) + 0.05),
  };
};

async function tabOrder(page, presses) {
  const ids = [];
  for (let i = 0; i < presses; i += 1) {
    await page.keyboard.press('Tab');
    ids.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  return ids;
}

describe('reading and keyboard use', () => {
  test('every text has a contrast of at least 4.5:1 on each screen', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.screenshot(page, 'start-screen');
      await assertReadable(page, 'start screen');
      await page.keyboard.press('i');
      await h.waitForModal(page, 'GUIDE');
      await assertReadable(page, 'guide');
      await page.keyboard.press('Escape');
      await h.waitForMenu(page);
      await h.startFromPage(page);
      await assertReadable(page, 'question');
      for (let question = 1; question <= 4; question += 1) {
        await page.keyboard.press('Space');
        await h.waitForToast(page);
        if (question === 1) await assertReadable(page, 'feedback');
        if (question < 4) await h.waitForQuestion(page, 1, question + 1);
      }
      await h.waitForModal(page, 'ROUND CLEAR');
      await assertReadable(page, 'level dialog');
    });
  });

  test('the page controls are reached with Tab and show a focus outline of at least 3:1', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      // Round the whole page once, whichever control has the focus first.
      const buttons = ['start-button', 'guide-button', 'report-button', 'download-button', 'trial-download-button'];
      const order = await tabOrder(page, buttons.length + 2);
      assert.ok(buttons.every((id) => order.includes(id)),
        `the start screen's buttons are in the tab order: ${order}`);
      for (const id of buttons) {
        await page.focus(`#${id}`);
        const outline = await page.evaluate(FOCUS_OUTLINE);
        assert.equal(outline.id, id);
        assert.notEqual(outline.style, 'none', `${id} shows an outline`);
        assert.ok(outline.width >= 2, `${id} outline is ${outline.width}px`);
        assert.ok(outline.ratio >= 3, `${id} outline contrast ${outline.ratio.toFixed(2)}:1`);
      }

      await page.focus('#canvas');
      await page.keyboard.press('i');
      await h.waitForModal(page, 'GUIDE');
      assert.equal((await h.shown(page)).focused, 'modal-primary', 'the guide takes the focus');
      const outline = await page.evaluate(FOCUS_OUTLINE);
      assert.ok(outline.ratio >= 3 && outline.width >= 2, 'the dialog button shows its focus');
      const inDialog = await tabOrder(page, 4);
      assert.deepEqual(inDialog, ['A', 'modal-primary', 'A', 'modal-primary'],
        'Tab stays among the dialog\'s link and its one visible button');
      await page.focus('#modal-primary');
      await page.keyboard.press('Enter');
      await h.waitForMenu(page);
      assert.equal((await h.shown(page)).focused, 'canvas', 'the canvas has the focus after the action');
    });
  });

  test('the guide opens with I and closes with its button', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await page.keyboard.press('i');
      await h.waitForModal(page, 'GUIDE');
      const guide = await h.shown(page);
      assert.equal(guide.title, '게임 안내');
      assert.equal(guide.body, '메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.');
      assert.deepEqual(guide.modalLines, []);
      assert.equal(guide.primary, '메인으로');
      assert.equal(guide.secondary, null, 'the guide has one button');
      assert.equal(guide.canvasBlocked, true);
      assert.ok(await page.isVisible('#guide-text'), 'the page shows how to play');
      assert.ok(await page.evaluate(() => {
        const modal = document.getElementById('modal');
        return modal.scrollHeight <= modal.clientHeight;
      }), 'the whole guide, its button included, fits the dialog without scrolling');
      await h.screenshot(page, 'guide');
      await h.clickButton(page, '#modal-primary');
      await h.waitForMenu(page);
      assert.equal((await h.shown(page)).focused, 'canvas');
      // The guide's scroll position and state are reset: it opens again at once.
      await page.keyboard.press('i');
      await h.waitForModal(page, 'GUIDE');
    });
  });

  test('the feedback message is a polite live region that stays in place when empty', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      const region = await page.evaluate(() => {
        const toast = document.getElementById('toast');
        return { live: toast.getAttribute('aria-live'), role: toast.getAttribute('role'),
          display: getComputedStyle(toast).display, text: toast.textContent };
      });
      assert.deepEqual(region, { live: 'polite', role: 'status', display: 'block', text: '' });
      await h.startFromPage(page);
      await page.keyboard.press('Space');
      const text = await h.waitForToast(page);
      assert.equal(await page.evaluate(() => document.querySelector('[aria-live="polite"]#toast').textContent), text);
    });
  });
});

describe('texts from the program', () => {
  test('are shown as text only, with unsafe styles ignored; a state that is not a JSON object changes nothing', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      const markup = '<img src="x" onerror="window.__injected = 1"><b>굵게</b>';
      const state = {
        menuVisible: false, hudVisible: true, modalVisible: true, blockPointer: true,
        leftLines: [markup, 7], rightLines: [markup], centerLine: markup,
        contentBlocks: [
          { x: 100, y: 200, w: 600, h: 100, text: markup, fontSize: '49px', fontWeight: 800,
            color: 'red; background: url(x)', paddingX: 14, paddingY: 8, lineHeight: 1.15 },
        ],
        toastText: markup, modalKicker: markup, modalTitle: markup, modalBody: markup,
        modalLines: [markup], primaryAction: 'menu', primaryLabel: markup,
        secondaryAction: '', secondaryLabel: markup,
      };
      await page.evaluate((text) => window.__quarnGameUi.setState(text), JSON.stringify(state));
      const shown = await h.shown(page);
      assert.deepEqual(shown.leftLines, [markup, '7']);
      assert.equal(shown.centerLine, markup);
      assert.deepEqual(shown.blocks, [markup]);
      assert.equal(shown.toast, markup);
      assert.equal(shown.title, markup);
      assert.deepEqual(shown.modalLines, [markup]);
      assert.equal(shown.primary, markup);
      assert.equal(shown.secondary, null, 'a button without an action stays hidden');
      const page_state = await page.evaluate(() => {
        const block = document.querySelector('#blocks .block');
        return {
          elements: document.querySelectorAll('#frame img, #frame b').length,
          injected: window.__injected === undefined ? null : window.__injected,
          color: block.style.color,
          fontSize: block.style.fontSize,
          fontWeight: block.style.fontWeight,
        };
      });
      assert.deepEqual(page_state, { elements: 0, injected: null, color: '', fontSize: '', fontWeight: '800' });

      for (const text of ['{"menuVisible": tru', '[1, 2]', 'null', '"text"']) {
        await page.evaluate((t) => window.__quarnGameUi.setState(t), text);
        assert.deepEqual(await h.shown(page), shown, `"${text}" keeps the last state`);
      }
    });
  });
});
