// Where things land: the page's texts lie over the canvas panels they belong to, the canvas
// keeps its shape at any window size, and presses on a scaled canvas reach the answer under
// them (and only an answer).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

let server;
before(async () => { server = await h.startServer(h.siteDir()); });
after(async () => { await server.close(); });

function assertNear(actual, expected, what, tolerance = 0.75) {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);
}

// Checks that every text over the canvas sits at its logical rectangle scaled like the canvas.
async function assertBlocksFollowCanvas(page) {
  const rect = await h.canvasRect(page);
  const boxes = await h.blockBoxes(page);
  assert.equal(boxes.length, 5, 'the story and four answers');
  const scale = rect.width / h.LOGICAL_WIDTH;
  for (const box of boxes) {
    const corner = h.toClient(rect, box.logical.x, box.logical.y);
    assertNear(box.client.x, corner.x, `left of "${box.text}"`);
    assertNear(box.client.y, corner.y, `top of "${box.text}"`);
    assertNear(box.client.width, box.logical.w * scale, `width of "${box.text}"`);
    assertNear(box.client.height, box.logical.h * scale, `height of "${box.text}"`);
  }
  return boxes;
}

// The WCAG 2 contrast ratio of two [r, g, b] colours.
function contrastRatio(a, b) {
  const luminance = (rgb) => {
    const [r, g, b2] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The answers' logical rectangles, in the order shown.
async function answerRects(page) {
  return (await h.blockBoxes(page)).slice(1).map((box) => box.logical);
}

// The canvas shows the focus ring around `rect` when the ring's pixel left of the panel
// differs from the plain background.
const RING_SHOWN = ([x, y]) => {
  const context = document.getElementById('canvas').getContext('2d');
  const ring = context.getImageData(x, y, 1, 1).data;
  const background = context.getImageData(5, 5, 1, 1).data;
  return [0, 1, 2].some((channel) => Math.abs(ring[channel] - background[channel]) > 24);
};
const ringPoint = (rect) => [rect.x - 4, rect.y + Math.floor(rect.h / 2)];

describe('texts over the canvas', () => {
  test('the story and the answers are page text on their canvas panels, and follow a resize', async () => {
    await h.withBrowser(h.openContext(), async (browser) => {
      const { page } = browser;
      await h.openGame(page, server.url);
      await h.startFromPage(page);
      await h.screenshot(page, 'question');
      const boxes = await assertBlocksFollowCanvas(page);

      const checks = await page.evaluate((logicalBoxes) => {
        const canvas = document.getElementById('canvas');
        const context = canvas.getContext('2d');
        const pixel = (x, y) => [...context.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)];
        const background = pixel(5, 5);
        return [...document.querySelectorAll('#blocks .block')].map((node, index) => {
          const box = logicalBoxes[index].logical;
          const client = node.getBoundingClientRect();
          const text = node.firstElementChild.getBoundingClientRect();
          const centreX = client.left + client.width / 2;
          const centreY = client.top + client.height / 2;
          return {
            panel: pixel(box.x + box.w / 2, box.y + box.h / 2),
            outside: pixel(box.x - 12, box.y + box.h / 2),
            background,
            hit: document.elementFromPoint(centreX, centreY).id,
            textOffset: [text.left + text.width / 2 - centreX, text.top + text.height / 2 - centreY],
            fontFamily: getComputedStyle(node).fontFamily,
          };
        });
      }, boxes);
      checks.forEach((check, index) => {
        assert.deepEqual(check.panel, [255, 255, 255], `block ${index} lies on a white panel`);
        if (index > 0) {
          assert.deepEqual(check.outside, check.background, `answer ${index} ends where its panel ends`);
        }
        assert.equal(check.hit, 'canvas', `a press on block ${index} goes through to the canvas`);
        assertNear(check.textOffset[0], 0, `block ${index} is centred across`, 1.5);
        assertNear(check.textOffset[1], 0, `block ${index} is centred down`, 1.5);
        assert.match(check.fontFamily, /Nubello Korean/);
      });
      assert.ok(await page.evaluate(() => document.fonts.check('49px "Nubello Korean"')),
        "the page's own Korean face is loaded");

      // The canvas itself carries no text: each answer panel's middle row is plain white, and
      // the status bar is the page's alone.
      const rows = await page.evaluate((answers) => {
        const context = document.getElementById('canvas').getContext('2d');
        return answers.map((box) => {
          const y = Math.floor(box.y + box.h / 2);
          const data = context.getImageData(box.x + 12, y, box.w - 24, 1).data;
          let others = 0;
          for (let i = 0; i < data.length; i += 4) {
            if (data[i] !== 255 || data[i + 1] !== 255 || data[i + 2] !== 255) others += 1;
          }
          return others;
        });
      }, boxes.slice(1).map((box) => box.logical));
      assert.deepEqual(rows, [0, 0, 0, 0], 'no text pixels inside the answer panels');
      const [statusArea, background] = await h.canvasPixels(page, [[60, 50], [5, 5]]);
      assert.deepEqual(statusArea, background, 'no status bar drawn into the canvas');

      // The focus ring on the first answer carries its dark edge in the canvas too: 2 px just
      // outside the ring, 3:1 and more against the ground beyond and the white answer.
      const first = boxes[1].logical;
      const [edgeOuter, edgeInner, ring, ground, panel] = await h.canvasPixels(page,
        [-8, -7, -6, -9, 20].map((dy) => [first.x + 40, first.y + dy]));
      assert.deepEqual(ring, [250, 191, 96], 'the ring keeps its colour and place');
      assert.deepEqual(edgeOuter, [48, 50, 62]);
      assert.deepEqual(edgeInner, [48, 50, 62]);
      assert.deepEqual(ground, background);
      assert.deepEqual(panel, [255, 255, 255]);
      for (const edge of [edgeOuter, edgeInner]) {
        assert.ok(contrastRatio(edge, ground) >= 3, `edge ${edge} on the ground ${ground}`);
        assert.ok(contrastRatio(edge, panel) >= 3, `edge ${edge} on the answer ${panel}`);
      }

      await page.setViewportSize({ width: 720, height: 450 });
      await page.waitForFunction(() => window.__quarnCanvasMetrics.width === 720);
      await assertBlocksFollowCanvas(page);
      const metrics = await page.evaluate(() => ({ ...window.__quarnCanvasMetrics }));
      assert.deepEqual([metrics.left, metrics.top, metrics.width, metrics.height], [0, 0, 720, 450]);
      assert.deepEqual([metrics.viewportWidth, metrics.viewportHeight], [720, 450]);
    });
  });
});

const SCALED_WINDOWS = [
  { name: 'half size', viewport: { width: 720, height: 450 }, canvas: { x: 0, y: 0, width: 720, height: 450 } },
  { name: 'half size, bands above and below', viewport: { width: 720, height: 600 },
    canvas: { x: 0, y: 75, width: 720, height: 450 } },
  { name: 'half size, bands left and right', viewport: { width: 1000, height: 450 },
    canvas: { x: 140, y: 0, width: 720, height: 450 } },
];

describe('presses on a scaled canvas', () => {
  for (const scaled of SCALED_WINDOWS) {
    test(`${scaled.name}: presses between answers are ignored, presses at an answer's edge count`, async () => {
      await h.withBrowser(h.openContext({ viewport: scaled.viewport, hasTouch: true }), async (browser) => {
        const { page } = browser;
        await h.openGame(page, server.url);
        await h.startFromPage(page);
        const rect = await h.canvasRect(page);
        assert.deepEqual(rect, scaled.canvas, 'the canvas fills the window keeping its shape');
        await assertBlocksFollowCanvas(page);
        if (scaled === SCALED_WINDOWS[0]) await h.screenshot(page, 'question-half-size');

        const answers = await answerRects(page);
        const between = (upper, lower) => h.toClient(rect, upper.x + upper.w / 2,
          (upper.y + upper.h + lower.y) / 2);
        const gapByMouse = between(answers[0], answers[1]);
        const gapByFinger = between(answers[2], answers[3]);
        // Past the program's guard after a screen change, so that only where they land counts.
        await h.waitOutPressGuard(page);
        await page.mouse.click(gapByMouse.x, gapByMouse.y);
        await page.touchscreen.tap(gapByFinger.x, gapByFinger.y);
        // Key presses are handled after the presses before them: once the focus ring has
        // moved to the second answer, both presses have been handled.
        assert.ok(await page.evaluate(RING_SHOWN, ringPoint(answers[0])), 'the focus starts on the first answer');
        await page.keyboard.press('ArrowDown');
        await page.waitForFunction(RING_SHOWN, ringPoint(answers[1]));
        assert.equal(await page.evaluate(RING_SHOWN, ringPoint(answers[0])), false, 'the ring left the first answer');
        const afterGaps = await h.shown(page);
        assert.equal(afterGaps.toast, '', 'no press between answers was taken as an answer');
        assert.deepEqual(afterGaps.leftLines, ['단계 1', '문항 1 / 4']);

        // A finger just inside the last answer's bottom right corner.
        const last = answers[3];
        const corner = h.toClient(rect, last.x + last.w - 3, last.y + last.h - 3);
        await page.touchscreen.tap(corner.x, corner.y);
        await h.waitForToast(page);
        const metrics = await page.evaluate(() => ({ ...window.__quarnCanvasMetrics }));
        assertNear((metrics.clientX - metrics.left) / metrics.width * h.LOGICAL_WIDTH, last.x + last.w - 3,
          'the recorded finger maps to the pressed point across', 1);
        assertNear((metrics.clientY - metrics.top) / metrics.height * h.LOGICAL_HEIGHT, last.y + last.h - 3,
          'the recorded finger maps to the pressed point down', 1);
        await h.waitForQuestion(page, 1, 2);

        // A mouse press just inside the first answer's top left corner.
        const first = (await answerRects(page))[0];
        const top = h.toClient(rect, first.x + 3, first.y + 3);
        await h.waitOutPressGuard(page);
        await page.mouse.click(top.x, top.y);
        await h.waitForToast(page);
        await h.waitForQuestion(page, 1, 3);

        await page.keyboard.press('Escape');
        await h.waitForMenu(page);
        const rows = h.parseLog((await h.downloadLog(page)).text);
        assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 2,
          'exactly the two presses on answers counted');
      });
    });
  }
});
