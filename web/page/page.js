// The hosting page's script: publishes the canvas metrics and the game interface the
// program calls, draws the program's state over the canvas, queues the presses of the
// page's own buttons as actions (a double-click acting once, a held key never reaching the
// game), keeps the logs in the browser's storage through log_store.js and offers them for
// download, shows the caregiver's report the program writes, and loads the program with
// visible progress and a plain message when loading fails. After drawing each state it
// tells the page's other scripts (read-aloud, app updates) with a "nubello:state" event on
// the document, whose detail is the state record.
'use strict';

(function () {
  // The program's logical screen; #frame is laid out in these pixels and scaled as a whole.
  const LOGICAL_WIDTH = 1440;
  const LOGICAL_HEIGHT = 900;
  // The program's files as index.html names them on this script's element (their addresses
  // carry a content version, and the WebAssembly's size once decoded is given there).
  const pageScript = document.currentScript;
  const programFile = (name, fallback) => (pageScript && pageScript.dataset[name]) || fallback;
  const PROGRAM_SCRIPT = programFile('program', 'nubello_web.js');
  const PROGRAM_WASM = programFile('programWasm', 'nubello_web.wasm');
  const PROGRAM_WASM_BYTES = Number(programFile('programWasmBytes', '0')) || 0;
  // The program writes its session log here; the page keeps the folder in browser storage.
  const LOG_DIR = '/session_logs';
  const LOG_NAME = 'orbela_75_theory_of_mind_sessions.csv';
  const TRIAL_LOG_NAME = 'orbela_75_theory_of_mind_trials.csv';
  const REPORT_NAME = 'orbela_75_theory_of_mind_report.html';
  // The program reports a failure that ends it as one line on stderr with this prefix.
  const PROGRAM_FAILURE_PREFIX = '누벨로:';
  // Presses kept for the program at most; older ones go first if it stops taking them.
  const MAX_PENDING_ACTIONS = 16;
  // Milliseconds within which the second click of a double-click arrives: pointer presses stay
  // off the canvas this long after a screen of the page closed, and off the page's buttons
  // this long after one of them acted. The program's PAGE_PRESS_GUARD_MS (platform/host_page.h)
  // holds the same value, and a unit test keeps the two equal.
  const PRESS_GUARD_MS = 300;
  const TEXTS = {
    loading: '게임을 불러오는 중입니다…',
    preparing: '게임을 준비하는 중입니다…',
    loadFailed: '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.',
    stopped: '게임이 멈췄습니다. 페이지를 새로 고쳐 주세요.',
    noLog: '아직 저장된 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.',
    logNotReady: '게임을 불러오는 중입니다. 잠시 뒤에 다시 눌러 주세요.',
    logUnreadable: '기록을 읽지 못했습니다.',
    logDownloaded: '기록을 내려받았습니다.',
    noTrialLog: '아직 저장된 답 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.',
    trialLogDownloaded: '답 기록을 내려받았습니다.',
    noReport: '아직 기록이 없습니다. 게임을 한 번 하시면 여기에서 맞힌 수를 볼 수 있습니다.',
    reportNotReady: '게임을 불러오는 중입니다. 잠시 뒤에 다시 열어 주세요.',
  };
  // The style entries a content block may carry, and how each becomes CSS.
  const BLOCK_STYLES = {
    fontSize: (style, value) => { if (isNumber(value) && value > 0) style.fontSize = value + 'px'; },
    fontWeight: (style, value) => {
      if (isNumber(value) && value >= 1 && value <= 1000) style.fontWeight = String(value);
    },
    color: (style, value) => { if (isColor(value)) style.color = value; },
    bgColor: (style, value) => { if (isColor(value)) style.backgroundColor = value; },
    borderColor: (style, value) => {
      if (isColor(value)) style.border = '2px solid ' + value;
    },
    paddingX: (style, value) => {
      if (isNumber(value) && value >= 0) style.paddingLeft = style.paddingRight = value + 'px';
    },
    paddingY: (style, value) => {
      if (isNumber(value) && value >= 0) style.paddingTop = style.paddingBottom = value + 'px';
    },
    lineHeight: (style, value) => { if (isNumber(value) && value > 0) style.lineHeight = String(value); },
  };

  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const frame = byId('frame');
  const ui = {
    blocks: byId('blocks'),
    hud: byId('hud'),
    hudLeft: byId('hud-left'),
    hudCenter: byId('hud-center'),
    hudRight: byId('hud-right'),
    toast: byId('toast'),
    menu: byId('menu'),
    startButton: byId('start-button'),
    guideButton: byId('guide-button'),
    downloadButton: byId('download-button'),
    trialDownloadButton: byId('trial-download-button'),
    reportButton: byId('report-button'),
    reportBackdrop: byId('report-backdrop'),
    reportDialog: byId('report-dialog'),
    reportMessage: byId('report-message'),
    reportFrame: byId('report-frame'),
    reportPrint: byId('report-print'),
    reportClose: byId('report-close'),
    downloadMessage: byId('download-message'),
    modalBackdrop: byId('modal-backdrop'),
    modal: byId('modal'),
    modalKicker: byId('modal-kicker'),
    modalTitle: byId('modal-title'),
    modalBody: byId('modal-body'),
    modalLines: byId('modal-lines'),
    guideText: byId('guide-text'),
    modalPrimary: byId('modal-primary'),
    modalSecondary: byId('modal-secondary'),
    loading: byId('loading'),
    loadingText: byId('loading-text'),
    loadingProgress: byId('loading-progress'),
    reloadButton: byId('reload-button'),
  };

  function isNumber(value) {
    return typeof value === 'number' && Number.isFinite(value);
  }

  function isColor(value) {
    return typeof value === 'string' &&
      (/^#[0-9a-fA-F]{3,8}$/.test(value) || /^rgba?\([0-9.,%\s]+\)$/.test(value));
  }

  function asText(value) {
    if (value === undefined || value === null) return '';
    return typeof value === 'string' ? value : String(value);
  }

  function asLines(value) {
    return Array.isArray(value) ? value.map(asText) : [];
  }

  // --- Canvas metrics ---------------------------------------------------------------------

  const metrics = {};
  window.__quarnCanvasMetrics = metrics;

  function updateCanvasRect() {
    const rect = canvas.getBoundingClientRect();
    metrics.left = rect.left;
    metrics.top = rect.top;
    metrics.width = rect.width;
    metrics.height = rect.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  // Scales the whole frame to the largest size that fits the window, keeping its shape,
  // and centres it.
  function layout() {
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    const scale = Math.max(0.01, Math.min(width / LOGICAL_WIDTH, height / LOGICAL_HEIGHT));
    const left = (width - LOGICAL_WIDTH * scale) / 2;
    const top = (height - LOGICAL_HEIGHT * scale) / 2;
    frame.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
    updateCanvasRect();
  }

  // Recorded in the capture phase on the window, so the position is there before the
  // program handles the press.
  function recordPointer(x, y) {
    if (!isNumber(x) || !isNumber(y)) return;
    metrics.clientX = x;
    metrics.clientY = y;
    updateCanvasRect();
  }

  window.addEventListener('pointerdown', (event) => recordPointer(event.clientX, event.clientY), true);
  window.addEventListener('mousedown', (event) => recordPointer(event.clientX, event.clientY), true);
  window.addEventListener('touchstart', (event) => {
    const touch = event.changedTouches[0] || event.touches[0];
    if (touch) recordPointer(touch.clientX, touch.clientY);
  }, { capture: true, passive: true });
  window.addEventListener('resize', layout);
  window.addEventListener('scroll', updateCanvasRect, true);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();

  // --- The game interface ---------------------------------------------------------------

  const pendingActions = [];
  let stateSeen = false;

  function sendAction(name) {
    if (!name) return;
    if (pendingActions.length >= MAX_PENDING_ACTIONS) pendingActions.shift();
    pendingActions.push(name);
  }

  function focusCanvas() {
    canvas.focus({ preventScroll: true });
  }

  window.__quarnGameUi = {
    focusCanvas,
    // The oldest pending action, or nothing.
    consumeAction() {
      return pendingActions.length > 0 ? pendingActions.shift() : undefined;
    },
    // Shows the state; text that is not a JSON object keeps the last state shown.
    setState(text) {
      let state;
      try {
        state = JSON.parse(asText(text));
      } catch (error) {
        return;
      }
      if (state === null || typeof state !== 'object' || Array.isArray(state)) return;
      render(state);
    },
  };

  // --- Drawing the state ------------------------------------------------------------------

  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function fillLines(container, tag, lines) {
    const nodes = lines.map((line) => {
      const node = document.createElement(tag);
      node.textContent = line;
      return node;
    });
    container.replaceChildren(...nodes);
  }

  function blockNode(block) {
    const node = document.createElement('div');
    node.className = 'block';
    if (block === null || typeof block !== 'object') return node;
    const style = node.style;
    if (isNumber(block.x)) style.left = block.x + 'px';
    if (isNumber(block.y)) style.top = block.y + 'px';
    if (isNumber(block.w)) style.width = Math.max(0, block.w) + 'px';
    if (isNumber(block.h)) style.height = Math.max(0, block.h) + 'px';
    for (const [name, apply] of Object.entries(BLOCK_STYLES)) {
      if (Object.prototype.hasOwnProperty.call(block, name)) apply(style, block[name]);
    }
    const text = document.createElement('span');
    text.textContent = asText(block.text);
    node.append(text);
    return node;
  }

  let shownBlocks = '';
  function renderBlocks(blocks) {
    const list = Array.isArray(blocks) ? blocks : [];
    const key = JSON.stringify(list);
    if (key === shownBlocks) return;
    shownBlocks = key;
    ui.blocks.replaceChildren(...list.map(blockNode));
  }

  function setButton(button, action, label) {
    const used = action !== '' && label !== '';
    button.hidden = !used;
    button.dataset.action = used ? action : '';
    setText(button, used ? label : '');
  }

  // The canvas takes no pointer press while the page shows a screen of its own over it, nor
  // for PRESS_GUARD_MS after that screen closed: the second click of a double-click on
  // 시작하기 or 다음 단계 would otherwise answer the question that appears under the button.
  let stateBlocksCanvas = true;
  let canvasGuardTimer = 0;
  function blockCanvas(blocked) {
    if (blocked === stateBlocksCanvas) return;
    stateBlocksCanvas = blocked;
    clearTimeout(canvasGuardTimer);
    if (blocked) {
      canvas.classList.add('blocked');
      return;
    }
    canvasGuardTimer = setTimeout(() => canvas.classList.toggle('blocked', stateBlocksCanvas), PRESS_GUARD_MS);
  }

  // Moves the focus to the canvas when it sits inside a part of the page that is going away,
  // so the keyboard keeps reaching the game.
  function keepFocusOut(container) {
    if (container.contains(document.activeElement)) focusCanvas();
  }

  function render(state) {
    const firstState = !stateSeen;
    stateSeen = true;
    ui.loading.hidden = true;
    const hudWasVisible = !ui.hud.hidden;
    const toastWasShown = ui.toast.textContent !== '';

    const menuVisible = state.menuVisible === true;
    if (!menuVisible) keepFocusOut(ui.menu);
    ui.menu.hidden = !menuVisible;

    ui.hud.hidden = state.hudVisible !== true;
    fillLines(ui.hudLeft, 'div', asLines(state.leftLines));
    setText(ui.hudCenter, asText(state.centerLine));
    fillLines(ui.hudRight, 'div', asLines(state.rightLines));

    renderBlocks(state.contentBlocks);
    setText(ui.toast, asText(state.toastText));

    const modalVisible = state.modalVisible === true;
    const modalWasVisible = !ui.modalBackdrop.hidden;
    if (modalVisible) {
      const kicker = asText(state.modalKicker);
      setText(ui.modalKicker, kicker);
      setText(ui.modalTitle, asText(state.modalTitle));
      setText(ui.modalBody, asText(state.modalBody));
      fillLines(ui.modalLines, 'li', asLines(state.modalLines));
      ui.guideText.hidden = kicker !== 'GUIDE';
      setButton(ui.modalPrimary, asText(state.primaryAction), asText(state.primaryLabel));
      setButton(ui.modalSecondary, asText(state.secondaryAction), asText(state.secondaryLabel));
    } else {
      keepFocusOut(ui.modalBackdrop);
    }
    ui.modalBackdrop.hidden = !modalVisible;
    if (modalVisible && !modalWasVisible) {
      const first = [ui.modalPrimary, ui.modalSecondary].find((button) => !button.hidden);
      if (first) first.focus({ preventScroll: true });
    }

    blockCanvas(state.blockPointer === true);
    if (firstState && menuVisible) ui.startButton.focus({ preventScroll: true });
    // A game has begun, or a question was answered: the record of the running session,
    // kept in case the page dies, is brought up to date once the program's frame is over.
    if ((!ui.hud.hidden && !hudWasVisible) || (ui.toast.textContent !== '' && !toastWasShown)) {
      queueMicrotask(() => logStore.keep());
    }
    announceState(state);
  }

  // Tells the page's other scripts what is shown now; a listener that fails does not stop
  // the drawing (the browser reports its error and goes on).
  function announceState(state) {
    document.dispatchEvent(new CustomEvent('nubello:state', { detail: state }));
  }

  // A page button's Space or Enter belongs to the button until the key is released: the
  // game, which listens for keys on the window (and would cancel the key press that activates
  // the button), sees none of its events. Held down, the key's repeats would otherwise reach
  // the game as a new press once the button's action moved the focus to the canvas (holding
  // Enter on 시작하기 would answer the first question), and would press the button again.
  const heldKeys = new Set();
  const keyName = (event) => event.code || event.key;
  const isButtonKey = (event) => event.key === ' ' || event.key === 'Enter';
  window.addEventListener('keydown', (event) => {
    const name = keyName(event);
    if (heldKeys.has(name)) {
      if (event.repeat) {
        event.stopImmediatePropagation();
        event.preventDefault();
        return;
      }
      // A fresh press: the release went unseen (the window lost the focus meanwhile).
      heldKeys.delete(name);
    }
    if (!isButtonKey(event) || !(event.target instanceof HTMLButtonElement)) return;
    if (event.repeat) {
      // Held since before the button had the focus (answering the last question, say): the
      // key belongs to the game, which ignores its repeats, and presses no button.
      event.preventDefault();
      return;
    }
    heldKeys.add(name);
    event.stopImmediatePropagation();
  }, true);
  for (const type of ['keypress', 'keyup']) {
    window.addEventListener(type, (event) => {
      const name = keyName(event);
      if (!heldKeys.has(name)) return;
      event.stopImmediatePropagation();
      if (type === 'keyup') heldKeys.delete(name);
    }, true);
  }
  window.addEventListener('blur', () => heldKeys.clear());

  // Tab moves the keyboard focus among the page's controls; while a dialog is open it stays
  // among the dialog's own. The game has no use for Tab, and would cancel it if it reached
  // the window, where the game listens for keys.
  function moveFocusInDialog(backwards) {
    const controls = [...ui.modal.querySelectorAll('a[href], button')]
      .filter((node) => !node.hidden && node.getClientRects().length > 0);
    if (controls.length === 0) return false;
    const at = controls.indexOf(document.activeElement);
    const next = backwards ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
    controls[next].focus({ preventScroll: true });
    return true;
  }
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, (event) => {
      if (event.key !== 'Tab') return;
      event.stopPropagation();
      if (type === 'keydown' && !ui.modalBackdrop.hidden && moveFocusInDialog(event.shiftKey)) {
        event.preventDefault();
      }
    });
  }

  // A page button acts on a click, but a pointer press within PRESS_GUARD_MS after any page
  // button acted does nothing, nor does the second click of a double-click as the system
  // counts it: a double-click acts once, even when its second click lands on a button of the
  // screen the first one opened. Keys are deliberate and always act. After a button of the
  // start screen, the keyboard focus is on 시작하기 again, so Space and Enter start the game
  // as the screen says.
  let buttonsQuietUntil = -Infinity;
  function onPress(button, act) {
    button.addEventListener('click', (event) => {
      const byPointer = event.detail > 0;
      if (byPointer && (event.detail > 1 || performance.now() < buttonsQuietUntil)) return;
      buttonsQuietUntil = performance.now() + PRESS_GUARD_MS;
      act();
      if (ui.menu.contains(button) && !ui.menu.hidden && ui.modalBackdrop.hidden && !reportOpen()) {
        ui.startButton.focus({ preventScroll: true });
      }
    });
  }
  onPress(ui.startButton, () => sendAction('start'));
  onPress(ui.guideButton, () => sendAction('guide'));
  onPress(ui.modalPrimary, () => sendAction(ui.modalPrimary.dataset.action));
  onPress(ui.modalSecondary, () => sendAction(ui.modalSecondary.dataset.action));
  onPress(ui.reloadButton, () => window.location.reload());

  // --- The session log ---------------------------------------------------------------------

  let runtimeReady = false;

  // The bytes of a file the program wrote into the log folder: { data } when it is there,
  // { message } saying why not otherwise.
  function readLogFile(name, missingText) {
    const fs = window.Module && window.Module.FS;
    if (!runtimeReady || !fs) return { message: TEXTS.logNotReady };
    try {
      const path = LOG_DIR + '/' + name;
      if (!fs.analyzePath(path).exists) return { message: missingText };
      return { data: fs.readFile(path) };
    } catch (error) {
      return { message: TEXTS.logUnreadable };
    }
  }

  function downloadFile(name, missingText, doneText) {
    const file = readLogFile(name, missingText);
    if (!file.data) {
      ui.downloadMessage.textContent = file.message;
      return;
    }
    const url = URL.createObjectURL(new Blob([file.data], { type: 'text/csv;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The browser reads the file after this handler returns; the address goes later.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    ui.downloadMessage.textContent = doneText;
  }
  onPress(ui.downloadButton, () => downloadFile(LOG_NAME, TEXTS.noLog, TEXTS.logDownloaded));
  onPress(ui.trialDownloadButton,
    () => downloadFile(TRIAL_LOG_NAME, TEXTS.noTrialLog, TEXTS.trialLogDownloaded));

  // --- The caregiver's report ---------------------------------------------------------------

  let reportOpener = null;

  function reportOpen() {
    return !ui.reportBackdrop.hidden;
  }

  // Shows the report the program wrote after the last session, as it is, in a frame that
  // runs no script; without one it says so.
  function openReport() {
    if (reportOpen()) return;
    reportOpener = document.activeElement;
    const file = readLogFile(REPORT_NAME, TEXTS.noReport);
    const html = file.data ? new TextDecoder().decode(file.data) : '';
    ui.reportMessage.textContent = file.data ? '' : (file.message === TEXTS.logNotReady ? TEXTS.reportNotReady : file.message);
    ui.reportFrame.hidden = !file.data;
    ui.reportFrame.srcdoc = html;
    ui.reportPrint.hidden = !file.data;
    ui.reportDialog.classList.toggle('without-report', !file.data);
    ui.reportBackdrop.hidden = false;
    (file.data ? ui.reportPrint : ui.reportClose).focus({ preventScroll: true });
  }

  function closeReport() {
    if (!reportOpen()) return;
    ui.reportBackdrop.hidden = true;
    ui.reportFrame.srcdoc = '';
    const back = reportOpener && document.contains(reportOpener) && !ui.menu.hidden ? reportOpener : ui.reportButton;
    reportOpener = null;
    if (!ui.menu.hidden) back.focus({ preventScroll: true });
  }

  function printReport() {
    try {
      ui.reportFrame.contentWindow.print();
    } catch (error) {
      console.error('report: cannot print: ' + error);
    }
    // The keys stay with the dialog, whatever the print dialog did with the focus.
    ui.reportPrint.focus({ preventScroll: true });
  }

  onPress(ui.reportButton, openReport);
  ui.reportClose.addEventListener('click', closeReport);
  ui.reportPrint.addEventListener('click', printReport);
  ui.reportBackdrop.addEventListener('click', (event) => {
    if (event.target === ui.reportBackdrop) closeReport();
  });

  // Esc closes the report and Tab keeps to its buttons, also when a press in the report's
  // own page has taken the keyboard there.
  function reportKey(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeReport();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      const buttons = [ui.reportPrint, ui.reportClose].filter((button) => !button.hidden);
      const at = buttons.indexOf(document.activeElement);
      const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
      buttons[next].focus({ preventScroll: true });
    }
  }
  ui.reportFrame.addEventListener('load', () => {
    try {
      ui.reportFrame.contentDocument.addEventListener('keydown', reportKey);
    } catch (error) {
      console.error('report: cannot listen for keys in the report: ' + error);
    }
  });

  // While the report is open no key reaches the game. On the start screen, R opens it (by the
  // key's place, so a Korean keyboard in Hangul mode opens it too).
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, (event) => {
      if (reportOpen()) {
        event.stopPropagation();
        if (type === 'keydown') reportKey(event);
        return;
      }
      const onStartScreen = !ui.menu.hidden && ui.modalBackdrop.hidden && ui.loading.hidden;
      const plainR = event.code === 'KeyR' && !event.ctrlKey && !event.altKey && !event.metaKey;
      if (onStartScreen && plainR) {
        event.stopPropagation();
        event.preventDefault();
        if (type === 'keydown' && !event.repeat) openReport();
      }
    });
  }

  // The program's log folder in the browser's storage, merged with other tabs' rows.
  const logStore = window.createNubelloLogStore({
    dir: LOG_DIR,
    program: {
      // The running session's record, or null; throws when the program cannot say.
      record() {
        if (!runtimeReady || failed) throw new Error('the program is not running');
        const text = window.Module.UTF8ToString(window.Module._nubello_session_record());
        return text === '' ? null : JSON.parse(text);
      },
    },
    report: (text) => console.error(text),
  });
  // The program asks for its files to be kept after it writes them; the save runs once the
  // program's frame is over.
  window.__quarnLogStore = { save: () => queueMicrotask(() => logStore.save()) };

  // Closing or reloading the page ends a running session as "stopped" and starts its save.
  window.addEventListener('pagehide', () => {
    if (!runtimeReady || failed) return;
    logStore.pageClosing(() => window.Module._nubello_page_closing());
  });
  // Hiding the page (another tab, the home screen) leaves the session running, but keeps its
  // record and saves, since a hidden page may be ended without closing; shown again, the page
  // takes in what other tabs saved meanwhile.
  document.addEventListener('visibilitychange', () => {
    if (runtimeReady && !failed) logStore.save();
  });

  // --- Loading ---------------------------------------------------------------------------

  function showProgress(fraction) {
    if (isNumber(fraction)) {
      ui.loadingProgress.value = Math.round(Math.min(1, Math.max(0, fraction)) * 100);
    } else {
      ui.loadingProgress.removeAttribute('value');
    }
  }

  let failed = false;
  function showFailure(text) {
    if (failed) return;
    failed = true;
    ui.loading.hidden = false;
    ui.loading.classList.add('failed');
    ui.loadingText.textContent = text;
    ui.reloadButton.hidden = false;
    ui.menu.hidden = true;
    ui.modalBackdrop.hidden = true;
    ui.reloadButton.focus({ preventScroll: true });
  }

  // The WebAssembly's size once decoded, against which progress is shown: the page names it;
  // failing that, the Content-Length of a response sent without compression. A compressed
  // response's Content-Length counts compressed bytes, so it gives no size here.
  function expectedProgramBytes(response) {
    if (PROGRAM_WASM_BYTES > 0) return PROGRAM_WASM_BYTES;
    const encoding = (response.headers.get('Content-Encoding') || 'identity').trim().toLowerCase();
    const length = Number(response.headers.get('Content-Length'));
    return encoding === 'identity' && length > 0 ? length : 0;
  }

  // The response's body as a WebAssembly response (whatever type the server named), counted
  // as it arrives to show progress; the text turns to "preparing" when the last byte is in.
  function programResponse(response) {
    const total = expectedProgramBytes(response);
    let body = response.body;
    if (body && typeof TransformStream === 'function' && typeof body.pipeThrough === 'function') {
      let received = 0;
      body = body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          received += chunk.byteLength;
          showProgress(total > 0 ? received / total : undefined);
          controller.enqueue(chunk);
        },
        flush() {
          showProgress(1);
          ui.loadingText.textContent = TEXTS.preparing;
        },
      }));
    }
    return new Response(body, { status: 200, headers: { 'Content-Type': 'application/wasm' } });
  }

  // The WebAssembly's download starts as soon as this script runs, while the runtime's own
  // script is still on its way; its failure is reported where it is used.
  const programDownload = fetch(PROGRAM_WASM, { credentials: 'same-origin' });
  programDownload.catch(() => {});

  // Compiles the WebAssembly while it downloads, where the browser can; otherwise once it is
  // all in.
  async function instantiateProgram(url, imports) {
    const response = await programDownload;
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    const program = programResponse(response);
    if (typeof WebAssembly.instantiateStreaming === 'function') {
      return WebAssembly.instantiateStreaming(program, imports);
    }
    const bytes = await program.arrayBuffer();
    ui.loadingText.textContent = TEXTS.preparing;
    return WebAssembly.instantiate(bytes, imports);
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr(text) {
      console.error(text);
      if (asText(text).startsWith(PROGRAM_FAILURE_PREFIX)) {
        showFailure(stateSeen ? TEXTS.stopped : TEXTS.loadFailed);
      }
    },
    setStatus(text) {
      // The runtime reports data downloads as "... (done/total)".
      const match = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(asText(text));
      if (match && Number(match[2]) > 0) showProgress(Number(match[1]) / Number(match[2]));
    },
    monitorRunDependencies(left) {
      if (!failed && !stateSeen && left > 0 && ui.loadingProgress.value >= 100) {
        ui.loadingText.textContent = TEXTS.preparing;
      }
    },
    preRun: [(module) => logStore.mount(module)],
    onRuntimeInitialized() {
      runtimeReady = true;
    },
    instantiateWasm(imports, receiveInstance) {
      instantiateProgram(PROGRAM_WASM, imports)
        .then((result) => receiveInstance(result.instance, result.module))
        .catch((error) => {
          console.error('nubello: ' + error);
          showFailure(TEXTS.loadFailed);
        });
      return {};
    },
    onAbort(what) {
      console.error('nubello: aborted: ' + what);
      showFailure(stateSeen ? TEXTS.stopped : TEXTS.loadFailed);
    },
  };

  ui.loadingText.textContent = TEXTS.loading;
  showProgress(0);
  const script = document.createElement('script');
  script.src = PROGRAM_SCRIPT;
  script.async = true;
  script.addEventListener('error', () => showFailure(TEXTS.loadFailed));
  document.body.append(script);
})();
